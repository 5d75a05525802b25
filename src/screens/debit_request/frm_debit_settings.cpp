/*
 * Shows the debit settings shared by all workstations in a modal form and stores the user's
 * changes. Opening it builds the widgets, then fills them from a DebitSettings read from the work
 * database. While the user types a bank or branch code, the labels beside the fields follow with
 * the names found for them. On saving, the widgets are read into a fresh DebitSettings that must
 * pass normalization before it reaches the database, and the dialog is accepted only if both steps
 * succeed. Cancelling stores nothing.
 */
#include "screens/debit_request/frm_debit_settings.h"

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

// The database is open only for the length of the try block. If reading throws a LedgerError, the
// user is told and the form keeps its initial values, since the widgets are filled only after the
// whole record has been read.
FrmDebitSettings::FrmDebitSettings(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("口座振替の設定"));
  createControls();
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    const DebitSettings s = ReadDebitSettings(*db);
    txtConsignorCode_->setText(s.consignorCode);
    txtConsignorName_->setText(s.consignorName);
    txtBank_->setText(s.bankCode);
    txtBranch_->setText(s.branchCode);
    // An unknown account type makes findData return -1, which would leave the box without a
    // selection; the lower bound of 0 picks the first entry, 普通.
    cboType_->setCurrentIndex(std::max(0, cboType_->findData(s.accountType)));
    txtNumber_->setText(s.accountNumber);
    spnDebitDay_->setValue(s.debitDay);
    spnLeadDays_->setValue(s.leadDays);
    // The amount box carries no item data, so its positions are the mapping: 0 is the balance, 1
    // the bill. Reordering the items in createControls would swap the meaning here and in
    // SaveDebitSettingsFields.
    cboAmount_->setCurrentIndex(s.amount == DebitAmountBasis::Bill ? 1 : 0);
    chkCrLf_->setChecked(s.crlf);
    chkBankNames_->setChecked(s.bankNames);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座振替の設定を読み込めませんでした。\n") + FailureReason(error), this);
  }
  // Covers the cases in which no textChanged came from filling the code fields, such as a failed
  // read or codes that are empty.
  showNames();
}

void FrmDebitSettings::createControls() {
  txtConsignorCode_ = new QLineEdit(this);
  txtConsignorCode_->setPlaceholderText(QStringLiteral("10桁"));
  txtConsignorName_ = new QLineEdit(this);
  txtConsignorName_->setPlaceholderText(QStringLiteral("カナ（半角に直して保存します）"));
  txtBank_ = new QLineEdit(this);
  lblBankName_ = new QLabel(this);
  txtBranch_ = new QLineEdit(this);
  lblBranchName_ = new QLabel(this);
  cboType_ = new QComboBox(this);
  cboType_->addItem(QStringLiteral("1 普通"), "1");
  cboType_->addItem(QStringLiteral("2 当座"), "2");
  cboType_->addItem(QStringLiteral("9 その他"), "9");
  txtNumber_ = new QLineEdit(this);
  spnDebitDay_ = new QSpinBox(this);
  // A spin box clamps to its range, so a stored day outside 1 to 31 would be shown as the nearest
  // limit.
  spnDebitDay_->setRange(1, 31);
  spnDebitDay_->setSuffix(QStringLiteral(" 日"));
  spnLeadDays_ = new QSpinBox(this);
  spnLeadDays_->setRange(0, kLargestLeadDays);
  // Taken from a fresh DebitSettings so that the initial value is defined in one place; the
  // constructor overwrites it with the stored one.
  spnLeadDays_->setValue(DebitSettings{}.leadDays);
  spnLeadDays_->setPrefix(QStringLiteral("引落日の "));
  spnLeadDays_->setSuffix(QStringLiteral(" 営業日前まで"));
  cboAmount_ = new QComboBox(this);
  cboAmount_->addItem(QStringLiteral("差引残高（月末の請求残高）"));
  cboAmount_->addItem(QStringLiteral("当月の請求額"));
  chkCrLf_ = new QCheckBox(QStringLiteral("各レコードの後に改行 (CR LF) を入れる(&L)"), this);
  chkBankNames_ = new QCheckBox(QStringLiteral("金融機関名・支店名を全銀協の一覧から書き込む(&G)"), this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("委託者コード(&C)"), txtConsignorCode_);
  form->addRow(QStringLiteral("委託者名(&N)"), txtConsignorName_);
  form->addRow(QStringLiteral("取引銀行コード(&B)"), FieldWithName(txtBank_, lblBankName_, this));
  form->addRow(QStringLiteral("取引支店コード(&R)"), FieldWithName(txtBranch_, lblBranchName_, this));
  form->addRow(QStringLiteral("預金種目(&K)"), cboType_);
  form->addRow(QStringLiteral("口座番号(&A)"), txtNumber_);
  form->addRow(QStringLiteral("引落日(&D)"), spnDebitDay_);
  form->addRow(QStringLiteral("提出期限(&T)"), spnLeadDays_);
  form->addRow(QStringLiteral("引落金額(&M)"), cboAmount_);
  form->addRow(chkCrLf_);
  form->addRow(chkBankNames_);
  txtBank_->setAccessibleName(QStringLiteral("取引銀行コード"));
  txtBranch_->setAccessibleName(QStringLiteral("取引支店コード"));
  cboType_->setAccessibleName(QStringLiteral("預金種目"));
  cboType_->view()->setAccessibleName(QStringLiteral("預金種目"));
  cboAmount_->setAccessibleName(QStringLiteral("引落金額"));
  cboAmount_->view()->setAccessibleName(QStringLiteral("引落金額"));
  spnDebitDay_->setAccessibleName(QStringLiteral("引落日"));
  spnLeadDays_->setAccessibleName(QStringLiteral("提出期限"));

  cmdSave_ = new QPushButton(QStringLiteral("保存(&S)"), this);
  cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  // Makes Enter in a text field act as 保存.
  cmdSave_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSave_);
  buttons->addWidget(cmdCancel_);
  auto* note = new QLabel(
      QStringLiteral("引落日が銀行の休業日のときは翌営業日になります。設定はすべての端末で共通です。"), this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(buttons);
  // The height comes from sizeHint, so this has to follow the filling of the layout.
  resize(520, sizeHint().height());

  connect(txtBank_, &QLineEdit::textChanged, this, &FrmDebitSettings::showNames);
  connect(txtBranch_, &QLineEdit::textChanged, this, &FrmDebitSettings::showNames);
  connect(cmdSave_, &QPushButton::clicked, this, [this] {
    // accept is reached only after a successful store; otherwise the dialog stays open for
    // correction.
    if (SaveDebitSettingsFields()) accept();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmDebitSettings::showNames() {
  const TypedCodeNames names = NamesOfTypedCodes(txtBank_->text(), txtBranch_->text());
  lblBankName_->setText(names.bank);
  lblBranchName_->setText(names.branch);
}

// Works on a local DebitSettings, so a refused entry never touches the stored settings. Returns
// false after showing the reason itself, whether normalizing or the database failed.
bool FrmDebitSettings::SaveDebitSettingsFields() {
  DebitSettings s;
  s.consignorCode = txtConsignorCode_->text();
  s.consignorName = txtConsignorName_->text();
  s.bankCode = txtBank_->text();
  s.branchCode = txtBranch_->text();
  s.accountType = cboType_->currentData().toString();
  s.accountNumber = txtNumber_->text();
  s.debitDay = spnDebitDay_->value();
  s.leadDays = spnLeadDays_->value();
  s.amount = cboAmount_->currentIndex() == 1 ? DebitAmountBasis::Bill : DebitAmountBasis::Balance;
  s.crlf = chkCrLf_->isChecked();
  s.bankNames = chkBankNames_->isChecked();
  try {
    NormalizeDebitSettings(s);
  } catch (const InputError& error) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, error.message(), this);
    return false;
  }
  // Shows the user the form in which the values are stored, for instance the name turned into
  // half-width kana. The account type, days and choices come from controls with fixed values and
  // are not written back.
  txtConsignorCode_->setText(s.consignorCode);
  txtConsignorName_->setText(s.consignorName);
  txtBank_->setText(s.bankCode);
  txtBranch_->setText(s.branchCode);
  txtNumber_->setText(s.accountNumber);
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
