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

class DebitSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DebitSettingsDialog(QWidget* parent = nullptr);

  QLineEdit* consignorCodeField() const { return consignorCodeField_; }
  QLineEdit* consignorNameField() const { return consignorNameField_; }
  QLineEdit* bankField() const { return bankField_; }
  QLabel* bankNameLabel() const { return bankNameLabel_; }
  QLineEdit* branchField() const { return branchField_; }
  QLabel* branchNameLabel() const { return branchNameLabel_; }
  QComboBox* typeBox() const { return typeBox_; }
  QLineEdit* numberField() const { return numberField_; }
  QSpinBox* debitDayBox() const { return debitDayBox_; }
  QSpinBox* leadDaysBox() const { return leadDaysBox_; }
  QComboBox* amountBox() const { return amountBox_; }
  QCheckBox* crLfBox() const { return crLfBox_; }
  QCheckBox* bankNamesBox() const { return bankNamesBox_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  // Checks the fields and stores them; true when stored (the dialog closes).
  bool SaveDebitSettingsFields();

 private:
  void createControls();
  void showNames();

  QLineEdit* consignorCodeField_ = nullptr;
  QLineEdit* consignorNameField_ = nullptr;
  QLineEdit* bankField_ = nullptr;
  QLabel* bankNameLabel_ = nullptr;
  QLineEdit* branchField_ = nullptr;
  QLabel* branchNameLabel_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  QLineEdit* numberField_ = nullptr;
  QSpinBox* debitDayBox_ = nullptr;
  QSpinBox* leadDaysBox_ = nullptr;
  QComboBox* amountBox_ = nullptr;
  QCheckBox* crLfBox_ = nullptr;
  QCheckBox* bankNamesBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
