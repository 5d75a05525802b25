#pragma once
// 振込入金: the patients' bank transfers of a file (全銀協 01 or 03, or a
// bank's CSV through the office's column mapping) matched to the ledger of
// a billing month.  The matched transfers are listed with the patient, the
// reason and what the patient owes; the unmatched ones apart, each given to
// a patient found by code or kana.  The ticked ones are stored by 取込 as
// the month's payments.  Opened modally from the balance list.

#include <QDate>
#include <QDialog>
#include <optional>

#include "ledger/transfers/transfer_file.h"
#include "ledger/transfers/transfer_match.h"

class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class TransferListModel;
class UpDownArrows;

class TransferImportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit TransferImportWindow(QWidget* parent = nullptr);
  ~TransferImportWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* namesButton() const { return namesButton_; }
  QPushButton* openFileButton() const { return openFileButton_; }
  QPushButton* importButton() const { return importButton_; }
  QPushButton* assignButton() const { return assignButton_; }
  QLineEdit* fileField() const { return fileField_; }
  QLineEdit* accountField() const { return accountField_; }
  QLineEdit* periodField() const { return periodField_; }
  QLineEdit* monthField() const { return monthField_; }
  QLineEdit* searchField() const { return searchField_; }
  QLabel* totalsLabel() const { return totalsLabel_; }
  ListGrid* matchedList() const { return matched_; }
  ListGrid* unmatchedList() const { return unmatched_; }
  TransferListModel* matchedModel() const { return matchedModel_; }
  TransferListModel* unmatchedModel() const { return unmatchedModel_; }

  // Shows the screen modally for the billing month; true when an import
  // stored transfers.
  bool ImportTransfersOfMonth(const QDate& billingMonth);
  // Reads the file and shows its proposals; false (after saying why) when
  // it is refused.
  bool OpenTransferFile(const QString& path);
  // Reads the ledger again and matches the file's transfers.
  void RefreshProposals();
  // Gives the selected unmatched transfer to the patient the search field
  // names (a code, or kana that fits one patient), offering to remember
  // the payer name; false when nobody or several are named.
  bool AssignSelectedUnmatched();
  // The remembered payer names of the selected row's patient, each
  // removable.
  void ShowRememberedNames();
  // Stores the ticked rows; returns how many (0 declined, -1 failed).
  int ImportTickedRows();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void chooseFile();
  std::optional<TransferFile> readFile(const QString& path);
  std::optional<QDate> fieldMonth() const;
  void showProposals(const QList<TransferProposal>& proposals);
  void onTickChanged(TransferListModel* model, int col, int row, int mode, bool changed);
  void updateTotals();
  void askToRememberNames();
  const TransferPatientState* searchedPatient();

  QPushButton* closeButton_ = nullptr;
  QPushButton* namesButton_ = nullptr;
  QPushButton* openFileButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* assignButton_ = nullptr;
  QLineEdit* fileField_ = nullptr;
  QLineEdit* accountField_ = nullptr;
  QLineEdit* periodField_ = nullptr;
  QLineEdit* monthField_ = nullptr;
  UpDownArrows* monthArrows_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QLabel* totalsLabel_ = nullptr;
  QLabel* unmatchedLabel_ = nullptr;
  ListGrid* matched_ = nullptr;
  ListGrid* unmatched_ = nullptr;
  TransferListModel* matchedModel_ = nullptr;
  TransferListModel* unmatchedModel_ = nullptr;

  std::optional<TransferFile> file_;
  std::optional<TransferLedger> ledger_;
  QDate previewMonth_;
  bool imported_ = false;
};
