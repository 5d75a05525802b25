#pragma once
// 会計ソフト連携の設定: the accounting product, the accounts of the sales
// (one per kind of billed amount, with its 補助科目 and tax category), of
// 売掛金 and of each means of payment, the sale's date, patients as 補助科目
// and how entries are summed up; shared by every workstation through the
// database (ledger/journal/journal_settings).

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
struct JournalSettings;

class JournalSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit JournalSettingsDialog(QWidget* parent = nullptr);

  QComboBox* productBox() const { return productBox_; }
  // By SaleKind.
  QLineEdit* saleAccountField(int kind) const { return saleFields_[kind].account; }
  QLineEdit* saleSubAccountField(int kind) const { return saleFields_[kind].subAccount; }
  QComboBox* saleTaxBox(int kind) const { return saleFields_[kind].tax; }
  QLineEdit* receivableField() const { return receivableField_; }
  // By the order of kAllPaymentMeans.
  QLineEdit* meansAccountField(int means) const { return meansFields_[means].account; }
  QLineEdit* meansSubAccountField(int means) const { return meansFields_[means].subAccount; }
  QComboBox* saleDateBox() const { return saleDateBox_; }
  QComboBox* salesBox() const { return salesBox_; }
  QComboBox* receiptsBox() const { return receiptsBox_; }
  QCheckBox* patientSubAccountsBox() const { return patientSubAccountsBox_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  // Stores the fields; true when stored (the dialog closes).
  bool SaveJournalSettingsFields();

 private:
  struct SaleFields {
    QLineEdit* account = nullptr;
    QLineEdit* subAccount = nullptr;
    QComboBox* tax = nullptr;
  };
  struct MeansFields {
    QLineEdit* account = nullptr;
    QLineEdit* subAccount = nullptr;
  };

  void createControls();
  void showSettings(const JournalSettings& settings);
  JournalSettings fieldSettings() const;
  void onProductChanged();

  QComboBox* productBox_ = nullptr;
  std::array<SaleFields, 3> saleFields_;
  QLineEdit* receivableField_ = nullptr;
  std::array<MeansFields, 4> meansFields_;
  QComboBox* saleDateBox_ = nullptr;
  QComboBox* salesBox_ = nullptr;
  QComboBox* receiptsBox_ = nullptr;
  QCheckBox* patientSubAccountsBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
