/*
 * Loads the office's particulars from the database into a form and writes them back when the user
 * saves. The constructor builds the controls before it reads, because showInfo fills widgets that
 * createControls has to have made. On saving, typedInfo gathers the fields, the registration
 * number is normalized, and the record is stored over a database connection opened just for that
 * step. The dialog closes as accepted after a successful save; a refused number or a database
 * error leaves it open with the typed text in place.
 */
#include "screens/statements/frm_office_info.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/database.h"
#include "platform/platform.h"

namespace {

// The area belongs to the parent given here; adding it to the form later places it but does not
// create a second owner.
QPlainTextEdit* MakeTextArea(int lines, QWidget* parent) {
  auto* area = new QPlainTextEdit(parent);
  // Tab moves on to the next field, as in every other box of the screen.
  area->setTabChangesFocus(true);
  // The height is a whole number of text lines plus 12 pixels for what surrounds them: with a line
  // spacing of 16, two lines give 16 * 2 + 12 = 44 pixels. Longer text scrolls.
  area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 12);
  return area;
}

}  // namespace

FrmOfficeInfo::FrmOfficeInfo(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("事業所情報"));
  createControls();
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    showInfo(LoadOfficeInfo(*db));
  } catch (const LedgerError& error) {
    // The fields stay empty and saving stays possible: what is typed then
    // replaces whatever could not be read.
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("事業所情報を読み込めませんでした。\n") + FailureReason(error), this);
  }
}

void FrmOfficeInfo::createControls() {
  txtName_ = new QLineEdit(this);
  txtPostalCode_ = new QLineEdit(this);
  txtPostalCode_->setPlaceholderText(QStringLiteral("例: 123-4567"));
  txtAddress_ = MakeTextArea(2, this);
  txtTelephone_ = new QLineEdit(this);
  txtRegistrationNumber_ = new QLineEdit(this);
  txtRegistrationNumber_->setPlaceholderText(QStringLiteral("T と13桁の数字"));
  txtBankAccounts_ = MakeTextArea(3, this);
  txtFootNote_ = MakeTextArea(3, this);
  cboStampDuty_ = new QComboBox(this);
  // The order of the two entries matters: showInfo selects them by position, 0 for this one and 1
  // for the company, while typedInfo stores the data attached to the entry and not its position.
  cboStampDuty_->addItem(QStringLiteral("非課税の法人 (医療法人・社会福祉法人・NPO法人など)"),
                         QString());
  cboStampDuty_->addItem(
      QStringLiteral("会社 (株式会社・合同会社など): 印刷する5万円以上の領収書に収入印紙"),
      kStampDutyCompany);

  auto* form = new QFormLayout;
  // QFormLayout makes each label the buddy of its field: a screen reader
  // names the field by it, and the access key jumps there.
  form->addRow(QStringLiteral("事業所名(&N)"), txtName_);
  form->addRow(QStringLiteral("郵便番号(&Z)"), txtPostalCode_);
  form->addRow(QStringLiteral("住所(&A)"), txtAddress_);
  form->addRow(QStringLiteral("電話番号(&T)"), txtTelephone_);
  form->addRow(QStringLiteral("登録番号(&R)"), txtRegistrationNumber_);
  form->addRow(QStringLiteral("振込先(&B)"), txtBankAccounts_);
  form->addRow(QStringLiteral("備考(&M)"), txtFootNote_);
  form->addRow(QStringLiteral("法人の種類(&K)"), cboStampDuty_);
  cboStampDuty_->setAccessibleName(QStringLiteral("法人の種類"));
  cboStampDuty_->view()->setAccessibleName(QStringLiteral("法人の種類の一覧"));
  // Text areas are not named by their label as line edits are.
  txtAddress_->setAccessibleName(QStringLiteral("住所"));
  txtBankAccounts_->setAccessibleName(QStringLiteral("振込先"));
  txtFootNote_->setAccessibleName(QStringLiteral("備考"));

  cmdSave_ = new QPushButton(QStringLiteral("保存(&S)"), this);
  cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  // Enter in a line edit presses this button; in the text areas it starts a new line instead.
  cmdSave_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSave_);
  buttons->addWidget(cmdCancel_);

  auto* note = new QLabel(QStringLiteral("空欄の項目は印刷されません。"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(buttons);
  // The size hint takes in all the rows just added, so this has to come after the layout is
  // filled.
  resize(560, sizeHint().height());

  connect(cmdSave_, &QPushButton::clicked, this, [this] {
    if (SaveOfficeInfoFields()) accept();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmOfficeInfo::showInfo(const OfficeInfo& info) {
  txtName_->setText(info.name);
  txtPostalCode_->setText(info.postalCode);
  txtAddress_->setPlainText(info.address);
  txtTelephone_->setText(info.telephone);
  txtRegistrationNumber_->setText(info.registrationNumber);
  txtBankAccounts_->setPlainText(info.bankAccounts);
  txtFootNote_->setPlainText(info.footNote);
  // Any stored value other than kStampDutyCompany selects the first entry.
  cboStampDuty_->setCurrentIndex(info.stampDuty == kStampDutyCompany ? 1 : 0);
}

// Spaces and line breaks are cut at both ends only, so the inner line breaks of an address or of
// the bank accounts are kept.
OfficeInfo FrmOfficeInfo::typedInfo() const {
  return {.name = txtName_->text().trimmed(),
          .postalCode = txtPostalCode_->text().trimmed(),
          .address = txtAddress_->toPlainText().trimmed(),
          .telephone = txtTelephone_->text().trimmed(),
          .registrationNumber = txtRegistrationNumber_->text().trimmed(),
          .bankAccounts = txtBankAccounts_->toPlainText().trimmed(),
          .footNote = txtFootNote_->toPlainText().trimmed(),
          .stampDuty = cboStampDuty_->currentData().toString()};
}

// The number is checked before the database is opened, so a refused one costs no connection and
// changes nothing stored.
bool FrmOfficeInfo::SaveOfficeInfoFields() {
  OfficeInfo info = typedInfo();
  const std::optional<QString> number = NormalizeRegistrationNumber(info.registrationNumber);
  if (!number) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, OfficeInfoProblem(info), this);
    // The focus moves after the message is closed, with the whole number selected so that typing
    // replaces it.
    txtRegistrationNumber_->setFocus();
    txtRegistrationNumber_->selectAll();
    return false;
  }
  // What is stored is the normalized form, not the text as typed.
  info.registrationNumber = *number;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    SaveOfficeInfo(*db, info);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("事業所情報を保存できませんでした。\n") + FailureReason(error), this);
    return false;
  }
  // The field takes the stored form only once the save has succeeded; after an error it still
  // shows what was typed.
  txtRegistrationNumber_->setText(info.registrationNumber);
  return true;
}
