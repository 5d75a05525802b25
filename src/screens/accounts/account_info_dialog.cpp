/*
 * Shows one patient's debit account for editing and stores it on request. The constructor builds
 * the controls and then fills them from the work database; a failed read is reported and the
 * dialog still opens. On saving, the fields become a PatientAccount, which is converted from 記号
 * and 番号 if those were typed, normalized, shown back in the fields, checked against the bank table
 * and then stored. A step that fails or is declined leaves the dialog open, and the save button
 * closes it only after a successful store.
 */
#include "screens/accounts/account_info_dialog.h"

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
#include "screens/common/save_cancel_row.h"

AccountInfoDialog::AccountInfoDialog(std::int32_t patientId, QWidget* parent)
    : QDialog(parent), patientId_(patientId) {
  // This title stays when the patient is not found or the database cannot be read.
  setWindowTitle(QStringLiteral("口座情報"));
  createControls();
  try {
    // The connection lives only inside this block, so it is not held while the user edits.
    std::unique_ptr<Db> db = OpenWorkDatabase();
    if (const std::optional<PatientRecord> patient = ReadPatient(*db, patientId))
      setWindowTitle(QStringLiteral("口座情報 - %1 %2")
                         .arg(patient->code, PatientFullName(patient->familyName, patient->firstName)));
    if (const std::optional<PatientAccount> account = ReadAccount(*db, patientId)) {
      showAccount(*account);
      const QList<PatientAccount> history = ReadAccountHistory(*db, patientId);
      historyLabel_->setText(QStringLiteral("変更履歴 %1件（最終 %2）")
                               .arg(history.size())
                               .arg(account->changedAt.toString("yyyy/MM/dd HH:mm")));
    } else {
      historyLabel_->setText(QStringLiteral("口座は登録されていません。"));
    }
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座情報を読み込めませんでした。\n") + FailureReason(error), this);
  }
  // The edits emit textChanged only when their text really changes. With no stored account the
  // code fields stay empty and no signal has filled the name labels, so they are filled here.
  showNames();
}

void AccountInfoDialog::createControls() {
  bankField_ = new QLineEdit(this);
  bankNameLabel_ = new QLabel(this);
  branchField_ = new QLineEdit(this);
  branchNameLabel_ = new QLabel(this);
  yuchoSymbolField_ = new QLineEdit(this);
  yuchoSymbolField_->setPlaceholderText(QStringLiteral("5桁"));
  yuchoNumberField_ = new QLineEdit(this);
  yuchoNumberField_->setPlaceholderText(QStringLiteral("8桁まで"));
  typeBox_ = new QComboBox(this);
  // The item data is the stored account type: showAccount searches by it and typedAccount reads
  // it, so the visible text can change without touching stored values.
  typeBox_->addItem(QStringLiteral("1 普通"), "1");
  typeBox_->addItem(QStringLiteral("2 当座"), "2");
  typeBox_->addItem(QStringLiteral("9 その他"), "9");
  numberField_ = new QLineEdit(this);
  holderField_ = new QLineEdit(this);
  holderField_->setPlaceholderText(QStringLiteral("カナ（半角に直して保存します）"));
  customerField_ = new QLineEdit(this);
  customerField_->setPlaceholderText(QStringLiteral("空欄: 利用者コード"));
  stoppedBox_ = new QCheckBox(QStringLiteral("引落停止(&T)"), this);
  stopReasonField_ = new QLineEdit(this);
  historyLabel_ = new QLabel(this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("金融機関コード(&B)"), FieldWithName(bankField_, bankNameLabel_, this));
  form->addRow(QStringLiteral("支店コード(&R)"), FieldWithName(branchField_, branchNameLabel_, this));
  auto* yucho = new QWidget(this);
  auto* yuchoLayout = new QHBoxLayout(yucho);
  yuchoLayout->setContentsMargins(0, 0, 0, 0);
  auto* symbolLabel = new QLabel(QStringLiteral("ゆうちょ 記号(&Y)"), this);
  // A row label passed as a widget gets no buddy from the form, unlike one passed as text, so the
  // shortcut Alt+Y needs this line to reach the field.
  symbolLabel->setBuddy(yuchoSymbolField_);
  auto* numberLabel = new QLabel(QStringLiteral("番号(&U)"), this);
  numberLabel->setBuddy(yuchoNumberField_);
  yuchoLayout->addWidget(yuchoSymbolField_);
  yuchoLayout->addWidget(numberLabel);
  yuchoLayout->addWidget(yuchoNumberField_);
  // Focus given to the container goes on to its first field.
  yucho->setFocusProxy(yuchoSymbolField_);
  form->addRow(symbolLabel, yucho);
  form->addRow(QStringLiteral("預金種目(&K)"), typeBox_);
  form->addRow(QStringLiteral("口座番号(&N)"), numberField_);
  form->addRow(QStringLiteral("預金者名(&H)"), holderField_);
  form->addRow(QStringLiteral("顧客番号(&C)"), customerField_);
  form->addRow(stoppedBox_, stopReasonField_);
  // Named for a screen reader where no label is the field's buddy.
  bankField_->setAccessibleName(QStringLiteral("金融機関コード"));
  branchField_->setAccessibleName(QStringLiteral("支店コード"));
  yuchoSymbolField_->setAccessibleName(QStringLiteral("ゆうちょ 記号"));
  yuchoNumberField_->setAccessibleName(QStringLiteral("ゆうちょ 番号"));
  typeBox_->setAccessibleName(QStringLiteral("預金種目"));
  typeBox_->view()->setAccessibleName(QStringLiteral("預金種目"));  // its drop-down list
  stopReasonField_->setAccessibleName(QStringLiteral("引落停止の理由"));

  const SaveCancelRow buttonRow = MakeSaveCancelRow(this, historyLabel_);
  saveButton_ = buttonRow.save;
  cancelButton_ = buttonRow.cancel;

  auto* note = new QLabel(
      QStringLiteral("ゆうちょ銀行の口座は記号と番号を入力すると、保存のときに金融機関コード 9900 と"
                     "支店コード・口座番号に直します。"),
      this);
  note->setWordWrap(true);
  zenginTableLabel_ = new QLabel(ZenginTableNote(), this);
  zenginTableLabel_->setWordWrap(true);
  zenginTableLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(zenginTableLabel_);
  layout->addLayout(buttonRow.layout);
  resize(560, sizeHint().height());

  // Top down, then the buttons.
  QWidget* order[] = {bankField_,   branchField_, yuchoSymbolField_, yuchoNumberField_, typeBox_,
                      numberField_, holderField_, customerField_,    stoppedBox_,     stopReasonField_,
                      saveButton_,   cancelButton_};
  // Each call links one neighbouring pair, so the array's order is the tab order; a new field has
  // to be put at its place in the array.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(bankField_, &QLineEdit::textChanged, this, &AccountInfoDialog::showNames);
  connect(branchField_, &QLineEdit::textChanged, this, &AccountInfoDialog::showNames);
  connect(stoppedBox_, &QCheckBox::toggled, stopReasonField_, &QWidget::setEnabled);
  // toggled fires only on a change, so the unticked start state has to be set by hand. When
  // showAccount ticks the box for a stopped account, the signal enables the reason field.
  stopReasonField_->setEnabled(false);
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    if (SaveAccountFields()) accept();
  });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Used both for the account read at opening and for the normalized one on saving. Setting the code
// fields also refreshes the names beside them, through textChanged.
void AccountInfoDialog::showAccount(const PatientAccount& a) {
  bankField_->setText(a.bankCode);
  branchField_->setText(a.branchCode);
  // findData gives -1 for a type not in the list, and max turns that into index 0, 普通; type "9" is
  // found at index 2.
  typeBox_->setCurrentIndex(std::max(0, typeBox_->findData(a.accountType)));
  numberField_->setText(a.accountNumber);
  holderField_->setText(a.holderName);
  customerField_->setText(a.customerNumber);
  stoppedBox_->setChecked(a.stopped);
  stopReasonField_->setText(a.stopReason);
}

// The names the bank table gives the codes typed, or that it does not know
// them.
void AccountInfoDialog::showNames() {
  const TypedCodeNames names = NamesOfTypedCodes(bankField_->text(), branchField_->text());
  bankNameLabel_->setText(names.bank);
  branchNameLabel_->setText(names.branch);
}

// Takes the texts just as typed; trimming and checking are left to the steps in SaveAccountFields.
// The 記号 and 番号 fields are not part of the result, as they are only another way to enter an
// account.
PatientAccount AccountInfoDialog::typedAccount() const {
  PatientAccount a;
  a.patientId = patientId_;
  a.bankCode = bankField_->text();
  a.branchCode = branchField_->text();
  a.accountType = typeBox_->currentData().toString();
  a.accountNumber = numberField_->text();
  a.holderName = holderField_->text();
  a.customerNumber = customerField_->text();
  a.stopped = stoppedBox_->isChecked();
  a.stopReason = stopReasonField_->text();
  return a;
}

bool AccountInfoDialog::SaveAccountFields() {
  PatientAccount account = typedAccount();
  try {
    // One filled field is enough, so a half-typed pair goes to the conversion instead of being
    // silently ignored. The conversion comes before NormalizeAccount, so that its result is
    // normalized too.
    if (!yuchoSymbolField_->text().trimmed().isEmpty() || !yuchoNumberField_->text().trimmed().isEmpty()) {
      SetYuchoAccount(account, yuchoSymbolField_->text(), yuchoNumberField_->text());
    }
    NormalizeAccount(account);
  } catch (const InputError& error) {
    // Nothing has been written back to the fields yet, so the user corrects exactly what was
    // typed.
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, error.message(), this);
    return false;
  }
  // The fields show what is stored.
  yuchoSymbolField_->clear();
  // The ordinary fields take over the converted account below. If the dialog stays open, an
  // emptied pair keeps the next save from converting again over later edits there.
  yuchoNumberField_->clear();
  showAccount(account);
  const QString warning = UnknownBankCodeWarning(account.bankCode, account.branchCode);
  // Built from the normalized codes, so the same code typed in another form does not ask again.
  // Bank 1234 with branch 567 gives "1234567"; changing either part makes a different key and a
  // new question.
  const QString code = account.bankCode + account.branchCode;
  if (!warning.isEmpty() && acceptedUnknownCode_ != code) {
    if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, warning + "\nこのまま保存しますか？", this) !=
        MsgAnswer::Yes)
      return false;
    // Remembered before storing, so a retry after a failed store does not repeat the question.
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

// Cancelling, or closing the window, gives false; a true result means SaveAccountFields succeeded.
bool ShowAccountInfo(QWidget* parent, std::int32_t patientId) {
  AccountInfoDialog dialog(patientId, parent);
  return dialog.exec() == QDialog::Accepted;
}
