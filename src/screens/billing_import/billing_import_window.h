#pragma once
// The billing import screen: a billing month's billed amounts as the billing
// product holds them, one row per patient, service month and provider; the
// user ticks rows and imports them into the ledger.  Opened modally from the
// balance list through ImportMonth.
//
// The window, its layout and its commands live in billing_import_window.cpp, the
// search in billing_import_window_search.cpp, the list's model and columns in
// billed_amount_list.cpp, the import command in
// billing_import_window_import.cpp.  What the search reads and what the import
// stores are the books' (src/ledger/billing_import: billed_amount_query for the
// search, billed_amount_import for the import).

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "platform/save_file_dialog.h"

class BilledAmountListModel;
class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownArrows;
struct BilledAmountRow;

class BillingImportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit BillingImportWindow(QWidget* parent = nullptr);
  ~BillingImportWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* detailButton() const { return detailButton_; }
  QPushButton* searchButton() const { return searchButton_; }
  QPushButton* importButton() const { return importButton_; }
  QLabel* monthLabel() const { return monthLabel_; }
  QLineEdit* monthField() const { return monthField_; }
  QLabel* patientCodeLabel() const { return patientCodeLabel_; }
  QLineEdit* patientCodeFilter() const { return patientCodeFilter_; }
  QLabel* kanaLabel() const { return kanaLabel_; }
  QLineEdit* kanaFilter() const { return kanaFilter_; }
  QLabel* birthDateLabel() const { return birthDateLabel_; }
  QLineEdit* birthDateField() const { return birthDateField_; }
  UpDownArrows* monthArrows() const { return monthArrows_; }
  ListGrid* list() const { return list_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // Shows the screen modally for the billing month (its first day), with the
  // month's list already searched.  True when an import during this showing
  // stored rows.
  bool ImportMonth(const QDate& targetMonth);

  void ClearScreen();
  void SearchMonth();

  // The import command: asks, runs the import over the ticked rows and
  // returns how many were imported (0 when declined, cancelled or refused
  // because the field no longer shows the searched month or the month is
  // closed; -1 after a failure, which it has reported).  The rows are
  // stored under the month that was searched.
  int ImportRows();

  // An import that runs longer than this shows its progress with a Cancel
  // button.
  void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

  // The billing month whose claims the list holds: nothing before a search
  // and after a failed one.
  std::optional<QDate> searchedMonth() const { return searchedMonth_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // billing_import_window.cpp
  void createControls();
  void placeWindow();
  void importTickedRows();
  void onCellPicked(int col, int row);

  // billing_import_window_search.cpp
  void setupListColumns();
  std::vector<BilledAmountRow> rowsPassingFilters(const QList<BilledAmountRow>& rows) const;

  // billing_import_window_import.cpp
  bool listShowsFieldMonth();
  bool refusesClosedMonth();
  int ImportSelectedRows();

  QPushButton* closeButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* detailButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QLineEdit* monthField_ = nullptr;
  QLabel* patientCodeLabel_ = nullptr;
  QLineEdit* patientCodeFilter_ = nullptr;
  QLabel* kanaLabel_ = nullptr;
  QLineEdit* kanaFilter_ = nullptr;
  QLabel* birthDateLabel_ = nullptr;
  QLineEdit* birthDateField_ = nullptr;
  UpDownArrows* monthArrows_ = nullptr;
  ListGrid* list_ = nullptr;
  BilledAmountListModel* model_ = nullptr;  // owned by list_
  SaveFileDialog saveDialog_;

  // An import during the current showing stored rows.
  bool imported_ = false;
  std::optional<QDate> searchedMonth_;
  int progressDelayMs_ = 500;
};
