#pragma once
// 仕訳の書出し: the entries of a period of billing months as the accounting
// product will book them, with their totals beside the 月次集計's of the same
// months, then written as the product's import file and logged
// (ledger/journal).  Opened from 未収金一覧・月次集計 (書出し(&J)…).

#include <QDate>
#include <QDialog>
#include <optional>
#include <vector>

#include "grid/row_list_model.h"
#include "ledger/journal/journal_export.h"
#include "platform/save_file_dialog.h"

class ListGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A line of the list: an entry's line, numbered with its entry.
struct JournalListRow {
  int entryNumber = 0;
  QDate date;
  JournalLine line;
};

enum class JournalColumn {
  Entry,
  Date,
  DebitAccount,
  DebitSubAccount,
  DebitTax,
  CreditAccount,
  CreditSubAccount,
  CreditTax,
  Amount,
  Memo,
};

class JournalListModel : public RowListModel<JournalListRow, JournalColumn> {
 public:
  void setJournal(const Journal& journal);

 protected:
  void showRecord(int row) override;
};

class JournalExportDialog : public QDialog {
  Q_OBJECT
 public:
  // The period starts and ends with `month`.
  JournalExportDialog(const QDate& month, QWidget* parent = nullptr);

  QLineEdit* firstMonthField() const { return firstMonthField_; }
  QLineEdit* lastMonthField() const { return lastMonthField_; }
  QComboBox* productBox() const { return productBox_; }
  QPushButton* showButton() const { return showButton_; }
  QPushButton* settingsButton() const { return settingsButton_; }
  QPushButton* writeButton() const { return writeButton_; }
  QPushButton* closeButton() const { return closeButton_; }
  ListGrid* list() const { return list_; }
  QLabel* totalsLabel() const { return totalsLabel_; }
  QLabel* earlierLabel() const { return earlierLabel_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // Shows the screen modally with the period's entries.
  int ShowJournalExport();

  // Reads the period of the fields and shows its entries; on a failure says
  // why and shows none.
  void ShowEntries();
  // Writes what is shown, after asking when the months were exported before.
  // True when written.
  bool WriteShownEntries();

 private:
  void createControls();
  std::optional<JournalPeriod> periodOfFields();
  void showTotals(Db& db);

  QLineEdit* firstMonthField_ = nullptr;
  QLineEdit* lastMonthField_ = nullptr;
  QComboBox* productBox_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QPushButton* writeButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  ListGrid* list_ = nullptr;
  JournalListModel* model_ = nullptr;
  QLabel* totalsLabel_ = nullptr;
  QLabel* earlierLabel_ = nullptr;
  SaveFileDialog saveDialog_;

  std::optional<PreparedJournal> prepared_;
  QList<LoggedJournalExport> earlier_;
};
