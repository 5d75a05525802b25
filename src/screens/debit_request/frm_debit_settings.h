#pragma once
// 口座振替の設定: the office's settings for the debit request (委託者コード and
// 名, the office's account, the debit day, the business days the bank needs
// the file before it, what is debited, line ends),
// shared by every workstation through the database.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class FrmDebitSettings : public QDialog {
  Q_OBJECT
 public:
  explicit FrmDebitSettings(QWidget* parent = nullptr);

  QLineEdit* txtConsignorCode() const { return txtConsignorCode_; }
  QLineEdit* txtConsignorName() const { return txtConsignorName_; }
  QLineEdit* txtBank() const { return txtBank_; }
  QLabel* lblBankName() const { return lblBankName_; }
  QLineEdit* txtBranch() const { return txtBranch_; }
  QLabel* lblBranchName() const { return lblBranchName_; }
  QComboBox* cboType() const { return cboType_; }
  QLineEdit* txtNumber() const { return txtNumber_; }
  QSpinBox* spnDebitDay() const { return spnDebitDay_; }
  QSpinBox* spnLeadDays() const { return spnLeadDays_; }
  QComboBox* cboAmount() const { return cboAmount_; }
  QCheckBox* chkCrLf() const { return chkCrLf_; }
  QCheckBox* chkBankNames() const { return chkBankNames_; }
  QPushButton* cmdSave() const { return cmdSave_; }
  QPushButton* cmdCancel() const { return cmdCancel_; }

  // Checks the fields and stores them; true when stored (the dialog closes).
  bool SaveDebitSettingsFields();

 private:
  void createControls();
  void showNames();

  QLineEdit* txtConsignorCode_ = nullptr;
  QLineEdit* txtConsignorName_ = nullptr;
  QLineEdit* txtBank_ = nullptr;
  QLabel* lblBankName_ = nullptr;
  QLineEdit* txtBranch_ = nullptr;
  QLabel* lblBranchName_ = nullptr;
  QComboBox* cboType_ = nullptr;
  QLineEdit* txtNumber_ = nullptr;
  QSpinBox* spnDebitDay_ = nullptr;
  QSpinBox* spnLeadDays_ = nullptr;
  QComboBox* cboAmount_ = nullptr;
  QCheckBox* chkCrLf_ = nullptr;
  QCheckBox* chkBankNames_ = nullptr;
  QPushButton* cmdSave_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
