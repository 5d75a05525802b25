#pragma once
// 口座情報: one patient's account for the automatic debit, with the bank and
// branch names beside their codes, a ゆうちょ account typed as 記号 and 番号,
// how often the account changed and the bank table in use (its version, or
// why it could not be read).  Opened from the balance list's patient
// row (context menu) and from 口座振替 for the selected row's patient.

#include <QDialog>
#include <QString>
#include <cstdint>

#include "ledger/accounts/patient_account.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmAccountInfo : public QDialog {
  Q_OBJECT
 public:
  FrmAccountInfo(std::int32_t patientId, QWidget* parent = nullptr);

  QLineEdit* txtBank() const { return txtBank_; }
  QLabel* lblBankName() const { return lblBankName_; }
  QLineEdit* txtBranch() const { return txtBranch_; }
  QLabel* lblBranchName() const { return lblBranchName_; }
  QLineEdit* txtYuchoSymbol() const { return txtYuchoSymbol_; }
  QLineEdit* txtYuchoNumber() const { return txtYuchoNumber_; }
  QComboBox* cboType() const { return cboType_; }
  QLineEdit* txtNumber() const { return txtNumber_; }
  QLineEdit* txtHolder() const { return txtHolder_; }
  QLineEdit* txtCustomer() const { return txtCustomer_; }
  QCheckBox* chkStopped() const { return chkStopped_; }
  QLineEdit* txtStopReason() const { return txtStopReason_; }
  QLabel* lblHistory() const { return lblHistory_; }
  QLabel* lblZenginTable() const { return lblZenginTable_; }
  QPushButton* cmdSave() const { return cmdSave_; }
  QPushButton* cmdCancel() const { return cmdCancel_; }

  // Checks the fields and stores them; true when stored (the dialog closes).
  // A code the bank table does not know asks once whether to store it.
  bool SaveAccountFields();

 private:
  void createControls();
  void showAccount(const PatientAccount& account);
  void showNames();
  PatientAccount typedAccount() const;

  std::int32_t patientId_;
  QLineEdit* txtBank_ = nullptr;
  QLabel* lblBankName_ = nullptr;
  QLineEdit* txtBranch_ = nullptr;
  QLabel* lblBranchName_ = nullptr;
  QLineEdit* txtYuchoSymbol_ = nullptr;
  QLineEdit* txtYuchoNumber_ = nullptr;
  QComboBox* cboType_ = nullptr;
  QLineEdit* txtNumber_ = nullptr;
  QLineEdit* txtHolder_ = nullptr;
  QLineEdit* txtCustomer_ = nullptr;
  QCheckBox* chkStopped_ = nullptr;
  QLineEdit* txtStopReason_ = nullptr;
  QLabel* lblHistory_ = nullptr;
  QLabel* lblZenginTable_ = nullptr;  // the bank table's version, or why it could not be read
  QPushButton* cmdSave_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  // The bank and branch codes the user has agreed to store although the
  // table does not know them.
  QString acceptedUnknownCode_;
};

// Shows the dialog modally for the patient; true when an account was stored.
bool ShowAccountInfo(QWidget* parent, std::int32_t patientId);
