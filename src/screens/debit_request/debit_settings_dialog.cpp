/*
 * Loads the office-wide debit settings into a form and writes them back on saving. The constructor
 * builds the controls, copies one DebitSettings from the work database into them and looks up the
 * names of the bank and branch codes; typing in either code field repeats that lookup. Saving goes
 * the other way: the fields are gathered into a new DebitSettings, normalized, shown again in
 * normalized form and then stored. The save button closes the dialog only once the store has
 * succeeded, so a refused or failed save leaves the entries on screen.
 */
#include "screens/debit_request/debit_settings_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "db/database.h"
#include "ledger/accounts/zengin_table.h"
#include "ledger/debit_request/debit_settings.h"
#include "platform/platform.h"
#include "screens/common/field_with_name.h"
#include "screens/common/save_cancel_row.h"

// createControls runs first because the rest fills its widgets. A failed read is reported and
// leaves the values createControls gave: debit day 1, the lead days of a fresh DebitSettings and
// the first entry of each box.
DebitSettingsDialog::DebitSettingsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("口座振替の設定"));
  createControls();
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    const DebitSettings s = ReadDebitSettings(*db);
    consignorCodeField_->setText(s.consignorCode);
    consignorNameField_->setText(s.consignorName);
    bankField_->setText(s.bankCode);
    branchField_->setText(s.branchCode);
    // findData gives -1 for an account type that is not in the box; max turns that into index 0,
    // so 普通 is selected instead of nothing.
    typeBox_->setCurrentIndex(std::max(0, typeBox_->findData(s.accountType)));
    numberField_->setText(s.accountNumber);
    debitDayBox_->setValue(s.debitDay);
    leadDaysBox_->setValue(s.leadDays);
    // Index 1 is the month's bill and index 0 the balance, the order in which createControls adds
    // them. SaveDebitSettingsFields maps back by the same numbers, so the three places must change
    // together.
    amountBox_->setCurrentIndex(s.amount == DebitAmountBasis::Bill ? 1 : 0);
    crLfBox_->setChecked(s.crlf);
    bankNamesBox_->setChecked(s.bankNames);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座振替の設定を読み込めませんでした。\n") + FailureReason(error), this);
  }
  // textChanged is not emitted when a field is set to the text it already has, and a failed read
  // sets no field, so the names are looked up once here whatever happened above.
  showNames();
}

void DebitSettingsDialog::createControls() {
  consignorCodeField_ = new QLineEdit(this);
  consignorCodeField_->setPlaceholderText(QStringLiteral("10桁"));
  consignorNameField_ = new QLineEdit(this);
  consignorNameField_->setPlaceholderText(QStringLiteral("カナ（半角に直して保存します）"));
  bankField_ = new QLineEdit(this);
  bankNameLabel_ = new QLabel(this);
  branchField_ = new QLineEdit(this);
  branchNameLabel_ = new QLabel(this);
  typeBox_ = new QComboBox(this);
  // The item data, not the caption, is what is stored and searched for with findData.
  typeBox_->addItem(QStringLiteral("1 普通"), "1");
  typeBox_->addItem(QStringLiteral("2 当座"), "2");
  typeBox_->addItem(QStringLiteral("9 その他"), "9");
  numberField_ = new QLineEdit(this);
  debitDayBox_ = new QSpinBox(this);
  debitDayBox_->setRange(1, 31);
  debitDayBox_->setSuffix(QStringLiteral(" 日"));
  leadDaysBox_ = new QSpinBox(this);
  leadDaysBox_->setRange(0, kLargestLeadDays);
  leadDaysBox_->setValue(DebitSettings{}.leadDays);
  leadDaysBox_->setPrefix(QStringLiteral("引落日の "));
  leadDaysBox_->setSuffix(QStringLiteral(" 営業日前まで"));
  amountBox_ = new QComboBox(this);
  amountBox_->addItem(QStringLiteral("差引残高（月末の請求残高）"));
  amountBox_->addItem(QStringLiteral("当月の請求額"));
  crLfBox_ = new QCheckBox(QStringLiteral("各レコードの後に改行 (CR LF) を入れる(&L)"), this);
  bankNamesBox_ = new QCheckBox(QStringLiteral("金融機関名・支店名を全銀協の一覧から書き込む(&G)"), this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("委託者コード(&C)"), consignorCodeField_);
  form->addRow(QStringLiteral("委託者名(&N)"), consignorNameField_);
  form->addRow(QStringLiteral("取引銀行コード(&B)"), FieldWithName(bankField_, bankNameLabel_, this));
  form->addRow(QStringLiteral("取引支店コード(&R)"), FieldWithName(branchField_, branchNameLabel_, this));
  form->addRow(QStringLiteral("預金種目(&K)"), typeBox_);
  form->addRow(QStringLiteral("口座番号(&A)"), numberField_);
  form->addRow(QStringLiteral("引落日(&D)"), debitDayBox_);
  form->addRow(QStringLiteral("提出期限(&T)"), leadDaysBox_);
  form->addRow(QStringLiteral("引落金額(&M)"), amountBox_);
  form->addRow(crLfBox_);
  form->addRow(bankNamesBox_);
  bankField_->setAccessibleName(QStringLiteral("取引銀行コード"));
  branchField_->setAccessibleName(QStringLiteral("取引支店コード"));
  typeBox_->setAccessibleName(QStringLiteral("預金種目"));
  // The drop-down list is a widget of its own, so the name given to the box does not reach it.
  typeBox_->view()->setAccessibleName(QStringLiteral("預金種目"));
  amountBox_->setAccessibleName(QStringLiteral("引落金額"));
  amountBox_->view()->setAccessibleName(QStringLiteral("引落金額"));
  debitDayBox_->setAccessibleName(QStringLiteral("引落日"));
  leadDaysBox_->setAccessibleName(QStringLiteral("提出期限"));

  const SaveCancelRow buttonRow = MakeSaveCancelRow(this);
  saveButton_ = buttonRow.save;
  cancelButton_ = buttonRow.cancel;
  auto* note = new QLabel(
      QStringLiteral("引落日が銀行の休業日のときは翌営業日になります。設定はすべての端末で共通です。"), this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(buttonRow.layout);
  resize(520, sizeHint().height());

  connect(bankField_, &QLineEdit::textChanged, this, &DebitSettingsDialog::showNames);
  connect(branchField_, &QLineEdit::textChanged, this, &DebitSettingsDialog::showNames);
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    if (SaveDebitSettingsFields()) accept();
  });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Both codes are looked up together because a branch code has a meaning only within its bank; a
// change of bank must renew the branch name too.
void DebitSettingsDialog::showNames() {
  const TypedCodeNames names = NamesOfTypedCodes(bankField_->text(), branchField_->text());
  bankNameLabel_->setText(names.bank);
  branchNameLabel_->setText(names.branch);
}

// An InputError from normalizing means the entries were refused and nothing was stored; a
// LedgerError means the database failed. Both are shown here, and the caller only sees false.
bool DebitSettingsDialog::SaveDebitSettingsFields() {
  DebitSettings s;
  s.consignorCode = consignorCodeField_->text();
  s.consignorName = consignorNameField_->text();
  s.bankCode = bankField_->text();
  s.branchCode = branchField_->text();
  s.accountType = typeBox_->currentData().toString();
  s.accountNumber = numberField_->text();
  s.debitDay = debitDayBox_->value();
  s.leadDays = leadDaysBox_->value();
  s.amount = amountBox_->currentIndex() == 1 ? DebitAmountBasis::Bill : DebitAmountBasis::Balance;
  s.crlf = crLfBox_->isChecked();
  s.bankNames = bankNamesBox_->isChecked();
  try {
    NormalizeDebitSettings(s);
  } catch (const InputError& error) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, error.message(), this);
    return false;
  }
  // The normalized texts go back into the fields before the database is opened, so they stay
  // visible even if storing fails. A changed bank or branch code also renews its name through
  // textChanged.
  consignorCodeField_->setText(s.consignorCode);
  consignorNameField_->setText(s.consignorName);
  bankField_->setText(s.bankCode);
  branchField_->setText(s.branchCode);
  numberField_->setText(s.accountNumber);
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    WriteDebitSettings(*db, s);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座振替の設定を保存できませんでした。\n") + FailureReason(error), this);
    return false;
  }
  return true;
}
