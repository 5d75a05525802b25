/*
 * Lets the user view and change the account from which one patient's bills are debited. Opening
 * reads the patient, the account and its change history over one short-lived connection, and an
 * error there leaves an empty but usable form. Edits to the bank or branch code look up their
 * names at once, while full checking waits for the save button. SaveAccountFields then converts,
 * normalizes, redisplays, asks about an unknown code and stores, in that order, and its result
 * decides whether the dialog closes.
 */
#include "screens/accounts/frm_account_info.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/database.h"
#include "ledger/accounts/zengin_table.h"
#include "ledger/patients/patients.h"
#include "platform/platform.h"
#include "screens/common/field_with_name.h"
#include "screens/common/patient_text.h"

FrmAccountInfo::FrmAccountInfo(std::int32_t patientId, QWidget* parent)
    : QDialog(parent), patientId_(patientId) {
  // Set before the read, so the window has a title even if the patient is missing or the read
  // throws.
  setWindowTitle(QStringLiteral("口座情報"));
  createControls();
  try {
    // Released at the end of the try block, before the user begins to edit.
    std::unique_ptr<Db> db = OpenWorkDatabase();
    if (const std::optional<PatientRecord> patient = ReadPatient(*db, patientId))
      setWindowTitle(QStringLiteral("口座情報 - %1 %2")
                         .arg(patient->code, PatientFullName(patient->familyName, patient->firstName)));
    if (const std::optional<PatientAccount> account = ReadAccount(*db, patientId)) {
      // Shown before the history is read: if that second read fails, the account's fields are
      // already filled.
      showAccount(*account);
      const QList<PatientAccount> history = ReadAccountHistory(*db, patientId);
      lblHistory_->setText(QStringLiteral("変更履歴 %1件（最終 %2）")
                               .arg(history.size())
                               .arg(account->changedAt.toString("yyyy/MM/dd HH:mm")));
    } else {
      lblHistory_->setText(QStringLiteral("口座は登録されていません。"));
    }
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座情報を読み込めませんでした。\n") + FailureReason(error), this);
  }
  // Needed when no account is stored: the code fields then never change from empty, no textChanged
  // arrives, and the name labels would not be set.
  showNames();
}

void FrmAccountInfo::createControls() {
  txtBank_ = new QLineEdit(this);
  lblBankName_ = new QLabel(this);
  txtBranch_ = new QLineEdit(this);
  lblBranchName_ = new QLabel(this);
  txtYuchoSymbol_ = new QLineEdit(this);
  txtYuchoSymbol_->setPlaceholderText(QStringLiteral("5桁"));
  txtYuchoNumber_ = new QLineEdit(this);
  txtYuchoNumber_->setPlaceholderText(QStringLiteral("8桁まで"));
  cboType_ = new QComboBox(this);
  // The second argument is the value stored with the account; the text is only for display.
  // showAccount and typedAccount both work with the value.
  cboType_->addItem(QStringLiteral("1 普通"), "1");
  cboType_->addItem(QStringLiteral("2 当座"), "2");
  cboType_->addItem(QStringLiteral("9 その他"), "9");
  txtNumber_ = new QLineEdit(this);
  txtHolder_ = new QLineEdit(this);
  txtHolder_->setPlaceholderText(QStringLiteral("カナ（半角に直して保存します）"));
  txtCustomer_ = new QLineEdit(this);
  txtCustomer_->setPlaceholderText(QStringLiteral("空欄: 利用者コード"));
  chkStopped_ = new QCheckBox(QStringLiteral("引落停止(&T)"), this);
  txtStopReason_ = new QLineEdit(this);
  lblHistory_ = new QLabel(this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("金融機関コード(&B)"), FieldWithName(txtBank_, lblBankName_, this));
  form->addRow(QStringLiteral("支店コード(&R)"), FieldWithName(txtBranch_, lblBranchName_, this));
  auto* yucho = new QWidget(this);
  auto* yuchoLayout = new QHBoxLayout(yucho);
  yuchoLayout->setContentsMargins(0, 0, 0, 0);
  auto* symbolLabel = new QLabel(QStringLiteral("ゆうちょ 記号(&Y)"), this);
  // The form makes buddies only for labels it creates from text. This label is a ready-made
  // widget, so its Alt+Y shortcut has to be tied to the field here.
  symbolLabel->setBuddy(txtYuchoSymbol_);
  auto* numberLabel = new QLabel(QStringLiteral("番号(&U)"), this);
  numberLabel->setBuddy(txtYuchoNumber_);
  yuchoLayout->addWidget(txtYuchoSymbol_);
  yuchoLayout->addWidget(numberLabel);
  yuchoLayout->addWidget(txtYuchoNumber_);
  // The row's container takes no input itself and hands focus to the 記号 field.
  yucho->setFocusProxy(txtYuchoSymbol_);
  form->addRow(symbolLabel, yucho);
  form->addRow(QStringLiteral("預金種目(&K)"), cboType_);
  form->addRow(QStringLiteral("口座番号(&N)"), txtNumber_);
  form->addRow(QStringLiteral("預金者名(&H)"), txtHolder_);
  form->addRow(QStringLiteral("顧客番号(&C)"), txtCustomer_);
  form->addRow(chkStopped_, txtStopReason_);
  // Named for a screen reader where no label is the field's buddy.
  txtBank_->setAccessibleName(QStringLiteral("金融機関コード"));
  txtBranch_->setAccessibleName(QStringLiteral("支店コード"));
  txtYuchoSymbol_->setAccessibleName(QStringLiteral("ゆうちょ 記号"));
  txtYuchoNumber_->setAccessibleName(QStringLiteral("ゆうちょ 番号"));
  cboType_->setAccessibleName(QStringLiteral("預金種目"));
  cboType_->view()->setAccessibleName(QStringLiteral("預金種目"));  // its drop-down list
  txtStopReason_->setAccessibleName(QStringLiteral("引落停止の理由"));

  cmdSave_ = new QPushButton(QStringLiteral("保存(&S)"), this);
  cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  // Enter pressed in a text field triggers the save.
  cmdSave_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  // The stretch factor gives the history text all spare width, which keeps the two buttons at the
  // right edge.
  buttons->addWidget(lblHistory_, 1);
  buttons->addWidget(cmdSave_);
  buttons->addWidget(cmdCancel_);

  auto* note = new QLabel(
      QStringLiteral("ゆうちょ銀行の口座は記号と番号を入力すると、保存のときに金融機関コード 9900 と"
                     "支店コード・口座番号に直します。"),
      this);
  note->setWordWrap(true);
  lblZenginTable_ = new QLabel(ZenginTableNote(), this);
  lblZenginTable_->setWordWrap(true);
  lblZenginTable_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(lblZenginTable_);
  layout->addLayout(buttons);
  resize(560, sizeHint().height());

  // Top down, then the buttons.
  QWidget* order[] = {txtBank_,   txtBranch_, txtYuchoSymbol_, txtYuchoNumber_, cboType_,
                      txtNumber_, txtHolder_, txtCustomer_,    chkStopped_,     txtStopReason_,
                      cmdSave_,   cmdCancel_};
  // Links neighbours pair by pair: 12 widgets take 11 calls, starting with the bank field to the
  // branch field. The array alone decides the tab order.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(txtBank_, &QLineEdit::textChanged, this, &FrmAccountInfo::showNames);
  connect(txtBranch_, &QLineEdit::textChanged, this, &FrmAccountInfo::showNames);
  connect(chkStopped_, &QCheckBox::toggled, txtStopReason_, &QWidget::setEnabled);
  // Matches the unticked box, for which no toggled signal has been sent. Loading a stopped account
  // ticks the box and so enables the field.
  txtStopReason_->setEnabled(false);
  connect(cmdSave_, &QPushButton::clicked, this, [this] {
    // A false result keeps the dialog open with its fields, so the user can correct them and try
    // again.
    if (SaveAccountFields()) accept();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Also called during a save, to put the normalized values back on screen. The two code fields
// trigger showNames as their text changes.
void FrmAccountInfo::showAccount(const PatientAccount& a) {
  txtBank_->setText(a.bankCode);
  txtBranch_->setText(a.branchCode);
  // An unknown type gives -1 from findData, which max raises to 0, the first entry; "2" gives
  // index 1 and is kept.
  cboType_->setCurrentIndex(std::max(0, cboType_->findData(a.accountType)));
  txtNumber_->setText(a.accountNumber);
  txtHolder_->setText(a.holderName);
  txtCustomer_->setText(a.customerNumber);
  chkStopped_->setChecked(a.stopped);
  txtStopReason_->setText(a.stopReason);
}

// The names the bank table gives the codes typed, or that it does not know
// them.
void FrmAccountInfo::showNames() {
  const TypedCodeNames names = NamesOfTypedCodes(txtBank_->text(), txtBranch_->text());
  lblBankName_->setText(names.bank);
  lblBranchName_->setText(names.branch);
}

// Copies the fields without checks, so the result may hold blanks or wrong codes until
// NormalizeAccount has accepted it. The 記号 and 番号 are left out and are applied separately by
// SaveAccountFields.
PatientAccount FrmAccountInfo::typedAccount() const {
  PatientAccount a;
  a.patientId = patientId_;
  a.bankCode = txtBank_->text();
  a.branchCode = txtBranch_->text();
  a.accountType = cboType_->currentData().toString();
  a.accountNumber = txtNumber_->text();
  a.holderName = txtHolder_->text();
  a.customerNumber = txtCustomer_->text();
  a.stopped = chkStopped_->isChecked();
  a.stopReason = txtStopReason_->text();
  return a;
}

bool FrmAccountInfo::SaveAccountFields() {
  PatientAccount account = typedAccount();
  try {
    // Spaces alone count as empty. If either field holds text, both are passed on, so a missing
    // half is judged by the conversion rather than skipped.
    if (!txtYuchoSymbol_->text().trimmed().isEmpty() || !txtYuchoNumber_->text().trimmed().isEmpty()) {
      SetYuchoAccount(account, txtYuchoSymbol_->text(), txtYuchoNumber_->text());
    }
    NormalizeAccount(account);
  } catch (const InputError& error) {
    // The fields are still untouched at this point and keep the user's own input.
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, error.message(), this);
    return false;
  }
  // The fields show what is stored.
  txtYuchoSymbol_->clear();
  // After conversion the bank, branch and number fields hold this account. Were the pair left
  // filled, a second save would convert it again and overwrite corrections made in those fields.
  txtYuchoNumber_->clear();
  showAccount(account);
  const QString warning = UnknownBankCodeWarning(account.bankCode, account.branchCode);
  // Agreement is tied to this pair of codes. After a yes for bank 1234 and branch 567 the key is
  // "1234567"; branch 568 gives another key and asks again.
  const QString code = account.bankCode + account.branchCode;
  if (!warning.isEmpty() && acceptedUnknownCode_ != code) {
    if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, warning + "\nこのまま保存しますか？", this) !=
        MsgAnswer::Yes)
      return false;
    // Set only on a yes, and before the store, so that a retry after a database error goes
    // straight to storing.
    acceptedUnknownCode_ = code;
  }
  try {
    SaveAccount(account);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座情報を保存できませんでした。\n") + FailureReason(error), this);
    return false;
  }
  return true;
}

// True only when the dialog was accepted, which the save button does after a successful store;
// cancelling or closing gives false.
bool ShowAccountInfo(QWidget* parent, std::int32_t patientId) {
  FrmAccountInfo dialog(patientId, parent);
  return dialog.exec() == QDialog::Accepted;
}
