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

class AccountInfoDialog : public QDialog {
  Q_OBJECT
 public:
  AccountInfoDialog(std::int32_t patientId, QWidget* parent = nullptr);

  QLineEdit* bankField() const { return bankField_; }
  QLabel* bankNameLabel() const { return bankNameLabel_; }
  QLineEdit* branchField() const { return branchField_; }
  QLabel* branchNameLabel() const { return branchNameLabel_; }
  QLineEdit* yuchoSymbolField() const { return yuchoSymbolField_; }
  QLineEdit* yuchoNumberField() const { return yuchoNumberField_; }
  QComboBox* typeBox() const { return typeBox_; }
  QLineEdit* numberField() const { return numberField_; }
  QLineEdit* holderField() const { return holderField_; }
  QLineEdit* customerField() const { return customerField_; }
  QCheckBox* stoppedBox() const { return stoppedBox_; }
  QLineEdit* stopReasonField() const { return stopReasonField_; }
  QLabel* historyLabel() const { return historyLabel_; }
  QLabel* zenginTableLabel() const { return zenginTableLabel_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  // Checks the fields and stores them; true when stored (the dialog closes).
  // A code the bank table does not know asks once whether to store it.
  bool SaveAccountFields();

 private:
  void createControls();
  void showAccount(const PatientAccount& account);
  void showNames();
  PatientAccount typedAccount() const;

  std::int32_t patientId_;
  QLineEdit* bankField_ = nullptr;
  QLabel* bankNameLabel_ = nullptr;
  QLineEdit* branchField_ = nullptr;
  QLabel* branchNameLabel_ = nullptr;
  QLineEdit* yuchoSymbolField_ = nullptr;
  QLineEdit* yuchoNumberField_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  QLineEdit* numberField_ = nullptr;
  QLineEdit* holderField_ = nullptr;
  QLineEdit* customerField_ = nullptr;
  QCheckBox* stoppedBox_ = nullptr;
  QLineEdit* stopReasonField_ = nullptr;
  QLabel* historyLabel_ = nullptr;
  QLabel* zenginTableLabel_ = nullptr;  // the bank table's version, or why it could not be read
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  // The bank and branch codes the user has agreed to store although the
  // table does not know them.
  QString acceptedUnknownCode_;
};

// Shows the dialog modally for the patient; true when an account was stored.
bool ShowAccountInfo(QWidget* parent, std::int32_t patientId);
