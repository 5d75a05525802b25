/*
 * Declares a dialog that loads its fields when constructed and stores them through
 * SaveOfficeInfoFields, which the save button also calls. The accessors hand out the widgets
 * themselves, so a caller can fill in fields and save without running the dialog modally.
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

class OfficeInfoDialog : public QDialog {
  Q_OBJECT
 public:
  explicit OfficeInfoDialog(QWidget* parent = nullptr);

  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* postalCodeField() const { return postalCodeField_; }
  QPlainTextEdit* addressField() const { return addressField_; }
  QLineEdit* telephoneField() const { return telephoneField_; }
  QLineEdit* registrationNumberField() const { return registrationNumberField_; }
  QPlainTextEdit* bankAccountsField() const { return bankAccountsField_; }
  QPlainTextEdit* footNoteField() const { return footNoteField_; }
  QComboBox* stampDutyBox() const { return stampDutyBox_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  // Checks the fields and writes them; true when stored (the dialog closes).
  bool SaveOfficeInfoFields();

 private:
  // Must run before showInfo or typedInfo, which use the field pointers without checking them.
  void createControls();
  void showInfo(const OfficeInfo& info);
  OfficeInfo typedInfo() const;

  // The input widgets are created with the dialog as parent, so Qt deletes them; the accessors
  // lend them out and callers must not delete them.
  QLineEdit* nameField_ = nullptr;
  QLineEdit* postalCodeField_ = nullptr;
  QPlainTextEdit* addressField_ = nullptr;
  QLineEdit* telephoneField_ = nullptr;
  QLineEdit* registrationNumberField_ = nullptr;
  QPlainTextEdit* bankAccountsField_ = nullptr;
  QPlainTextEdit* footNoteField_ = nullptr;
  QComboBox* stampDutyBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
