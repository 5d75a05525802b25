/*
 * Lets the user edit the office's particulars and writes them to the work database. The
 * constructor builds the widgets and then fills them from a first read, so showInfo can count on
 * every field being there. Saving goes the other way: typedInfo gathers the fields, the
 * registration number is normalized, and the record is written before the dialog closes. A refused
 * number or a database error keeps the dialog open with what was typed. Each read and each write
 * opens its own connection, so none is held while the user types.
 */
#include "screens/statements/office_info_dialog.h"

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
#include "screens/common/save_cancel_row.h"

namespace {

// The height follows the font: with a line spacing of 15 pixels, two lines give 15 * 2 + 12 = 42.
// It is fixed, so longer text scrolls inside the box instead of stretching the form.
QPlainTextEdit* MakeTextArea(int lines, QWidget* parent) {
  auto* area = new QPlainTextEdit(parent);
  // Tab moves on to the next field, as in every other box of the screen.
  area->setTabChangesFocus(true);
  area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 12);
  return area;
}

}  // namespace

OfficeInfoDialog::OfficeInfoDialog(QWidget* parent) : QDialog(parent) {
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

void OfficeInfoDialog::createControls() {
  nameField_ = new QLineEdit(this);
  postalCodeField_ = new QLineEdit(this);
  postalCodeField_->setPlaceholderText(QStringLiteral("例: 123-4567"));
  addressField_ = MakeTextArea(2, this);
  telephoneField_ = new QLineEdit(this);
  registrationNumberField_ = new QLineEdit(this);
  registrationNumberField_->setPlaceholderText(QStringLiteral("T と13桁の数字"));
  bankAccountsField_ = MakeTextArea(3, this);
  footNoteField_ = MakeTextArea(3, this);
  // The order of the two items matters, because showInfo selects by index and expects the company
  // entry at 1. typedInfo stores the item's data, not its label, so the wording can change without
  // touching saved records.
  stampDutyBox_ = new QComboBox(this);
  stampDutyBox_->addItem(QStringLiteral("非課税の法人 (医療法人・社会福祉法人・NPO法人など)"),
                         QString());
  stampDutyBox_->addItem(
      QStringLiteral("会社 (株式会社・合同会社など): 印刷する5万円以上の領収書に収入印紙"),
      kStampDutyCompany);

  auto* form = new QFormLayout;
  // QFormLayout makes each label the buddy of its field: a screen reader
  // names the field by it, and the access key jumps there.
  form->addRow(QStringLiteral("事業所名(&N)"), nameField_);
  form->addRow(QStringLiteral("郵便番号(&Z)"), postalCodeField_);
  form->addRow(QStringLiteral("住所(&A)"), addressField_);
  form->addRow(QStringLiteral("電話番号(&T)"), telephoneField_);
  form->addRow(QStringLiteral("登録番号(&R)"), registrationNumberField_);
  form->addRow(QStringLiteral("振込先(&B)"), bankAccountsField_);
  form->addRow(QStringLiteral("備考(&M)"), footNoteField_);
  form->addRow(QStringLiteral("法人の種類(&K)"), stampDutyBox_);
  stampDutyBox_->setAccessibleName(QStringLiteral("法人の種類"));
  // The drop-down list is a widget of its own and does not take the name given to the box.
  stampDutyBox_->view()->setAccessibleName(QStringLiteral("法人の種類の一覧"));
  // Text areas are not named by their label as line edits are.
  addressField_->setAccessibleName(QStringLiteral("住所"));
  bankAccountsField_->setAccessibleName(QStringLiteral("振込先"));
  footNoteField_->setAccessibleName(QStringLiteral("備考"));

  const SaveCancelRow buttonRow = MakeSaveCancelRow(this);
  saveButton_ = buttonRow.save;
  cancelButton_ = buttonRow.cancel;

  auto* note = new QLabel(QStringLiteral("空欄の項目は印刷されません。"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(buttonRow.layout);
  resize(560, sizeHint().height());

  // The dialog closes only after a successful write; on false it stays open for correction.
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    if (SaveOfficeInfoFields()) accept();
  });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void OfficeInfoDialog::showInfo(const OfficeInfo& info) {
  nameField_->setText(info.name);
  postalCodeField_->setText(info.postalCode);
  addressField_->setPlainText(info.address);
  telephoneField_->setText(info.telephone);
  registrationNumberField_->setText(info.registrationNumber);
  bankAccountsField_->setPlainText(info.bankAccounts);
  footNoteField_->setPlainText(info.footNote);
  // Any stored value other than kStampDutyCompany shows the first item, and the next save then
  // stores that item's data in its place.
  stampDutyBox_->setCurrentIndex(info.stampDuty == kStampDutyCompany ? 1 : 0);
}

// Trimming cuts blanks and line breaks at both ends only; breaks between address or bank account
// lines stay. The registration number is returned as typed, and SaveOfficeInfoFields normalizes
// it.
OfficeInfo OfficeInfoDialog::typedInfo() const {
  return {.name = nameField_->text().trimmed(),
          .postalCode = postalCodeField_->text().trimmed(),
          .address = addressField_->toPlainText().trimmed(),
          .telephone = telephoneField_->text().trimmed(),
          .registrationNumber = registrationNumberField_->text().trimmed(),
          .bankAccounts = bankAccountsField_->toPlainText().trimmed(),
          .footNote = footNoteField_->toPlainText().trimmed(),
          .stampDuty = stampDutyBox_->currentData().toString()};
}

bool OfficeInfoDialog::SaveOfficeInfoFields() {
  OfficeInfo info = typedInfo();
  const std::optional<QString> number = NormalizeRegistrationNumber(info.registrationNumber);
  if (!number) {
    // The message is built from the text as typed, since there is no normalized number to show at
    // this point.
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, OfficeInfoProblem(info), this);
    registrationNumberField_->setFocus();
    registrationNumberField_->selectAll();
    return false;
  }
  info.registrationNumber = *number;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    SaveOfficeInfo(*db, info);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("事業所情報を保存できませんでした。\n") + FailureReason(error), this);
    return false;
  }
  // Done only after the write succeeded, so the field shows the stored form of the number and a
  // failed save leaves the user's own text alone.
  registrationNumberField_->setText(info.registrationNumber);
  return true;
}
