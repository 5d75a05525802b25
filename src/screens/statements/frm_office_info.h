/*
 * Declares the modal form for editing the office's particulars. Opening it loads the stored
 * record, and SaveOfficeInfoFields carries the fields back to the database; the accessors hand out
 * the live widgets, so a caller can fill in or read the form without going through showInfo or
 * typedInfo.
 */
#pragma once
// 事業所情報: the office's particulars printed on the statements, shared by
// every workstation through the database.

#include <QDialog>

#include "ledger/statements/office_info.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class FrmOfficeInfo : public QDialog {
  Q_OBJECT
 public:
  explicit FrmOfficeInfo(QWidget* parent = nullptr);

  QLineEdit* txtName() const { return txtName_; }
  QLineEdit* txtPostalCode() const { return txtPostalCode_; }
  QPlainTextEdit* txtAddress() const { return txtAddress_; }
  QLineEdit* txtTelephone() const { return txtTelephone_; }
  QLineEdit* txtRegistrationNumber() const { return txtRegistrationNumber_; }
  QPlainTextEdit* txtBankAccounts() const { return txtBankAccounts_; }
  QPlainTextEdit* txtFootNote() const { return txtFootNote_; }
  QComboBox* cboStampDuty() const { return cboStampDuty_; }
  QPushButton* cmdSave() const { return cmdSave_; }
  QPushButton* cmdCancel() const { return cmdCancel_; }

  // Checks the fields and writes them; true when stored (the dialog closes).
  bool SaveOfficeInfoFields();

 private:
  void createControls();
  // Overwrites every field with the values of `info`.
  void showInfo(const OfficeInfo& info);
  // Reads the widgets afresh on each call; the registration number is still as typed, not
  // normalized.
  OfficeInfo typedInfo() const;

  // These pointers do not own their widgets: each is created with the dialog as its parent and
  // deleted with it.
  QLineEdit* txtName_ = nullptr;
  QLineEdit* txtPostalCode_ = nullptr;
  QPlainTextEdit* txtAddress_ = nullptr;
  QLineEdit* txtTelephone_ = nullptr;
  QLineEdit* txtRegistrationNumber_ = nullptr;
  QPlainTextEdit* txtBankAccounts_ = nullptr;
  QPlainTextEdit* txtFootNote_ = nullptr;
  QComboBox* cboStampDuty_ = nullptr;
  QPushButton* cmdSave_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
