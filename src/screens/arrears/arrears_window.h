#pragma once
// 未収金一覧 and 月次集計: who owes since when at the end of a billing month,
// and the twelve months up to it added up.  Read-only; opened modally from
// the balance list for its month.
//
// The window, its layout and its commands live in arrears_window.cpp, the
// arrears list with its filters and totals in arrears_window_list.cpp, the
// monthly summary table and chart in arrears_window_summary.cpp, printing in
// arrears_window_print.cpp, the two lists' rows and columns in
// arrears_lists.cpp.  The age rule and the monthly figures are the ledger's
// (ledger/arrears/aging.h, ledger/arrears/monthly_summary.h).

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

#include "ledger/arrears/aging.h"
#include "ledger/arrears/monthly_summary.h"
#include "platform/save_file_dialog.h"
#include "screens/arrears/arrears_lists.h"

class Db;
class ListGrid;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class UpDownArrows;

class ArrearsWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ArrearsWindow(QWidget* parent = nullptr);
  ~ArrearsWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* printButton() const { return printButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* searchButton() const { return searchButton_; }
  // 書出し(&J)…: the months' journal entries for the accounting software.
  QPushButton* journalButton() const { return journalButton_; }
  QLabel* monthLabel() const { return monthLabel_; }
  QLineEdit* monthField() const { return monthField_; }
  QLabel* patientCodeLabel() const { return patientCodeLabel_; }
  QLineEdit* patientCodeFilter() const { return patientCodeFilter_; }
  QLabel* kanaLabel() const { return kanaLabel_; }
  QLineEdit* kanaFilter() const { return kanaFilter_; }
  QLabel* ageLabel() const { return ageLabel_; }
  UpDownArrows* monthArrows() const { return monthArrows_; }
  QComboBox* ageBox() const { return ageBox_; }
  QCheckBox* creditBox() const { return creditBox_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QTabWidget* tabs() const { return tabs_; }
  ListGrid* list() const { return list_; }        // 未収金一覧
  ListGrid* summaryList() const { return summaryList_; }  // 月次集計
  QChart* summaryChart() const { return summaryChart_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // Shows the screen modally with the month's list and summary loaded.
  void ShowArrears(const QDate& month);

  // Reads the month of the month field anew; on a failure says why and keeps
  // what the screen showed.
  void LoadArrears();
  // Fills the arrears grid from the rows read last, with the filters as the
  // fields now hold them, and ends it with the totals row.
  void ShowFilteredRows();

  // The month whose figures the screen holds.
  QDate ListMonth() const { return listMonth_; }

  // The patient a row of the arrears list stands for; nothing for the totals
  // row or outside the list.
  std::optional<std::int32_t> PatientOfRow(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // arrears_window.cpp
  void createControls();
  void setTabOrderAndNames();
  void exportShownTab();
  void openLedgerCardOfRow(int row);
  void updateCaption();

  // arrears_window_list.cpp
  void setupListColumns();
  QList<ArrearsRow> readArrearsRows(Db& db, const QDate& month) const;
  bool rowPassesFilters(const ArrearsRow& row) const;
  void showStatus(const QList<const ArrearsRow*>& shown);
  QString statusAfterMonthEnd(const QList<const ArrearsRow*>& shown) const;

  // arrears_window_summary.cpp
  void setupSummary(QWidget* page);
  void showSummary();
  // On paper the months' era texts write an era's first year 元年.
  void fillChart(QChart& chart, bool onPaper = false) const;

  // arrears_window_print.cpp
  void PrintShownTab();

  QPushButton* closeButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QPushButton* journalButton_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QLineEdit* monthField_ = nullptr;
  QLabel* patientCodeLabel_ = nullptr;
  QLineEdit* patientCodeFilter_ = nullptr;
  QLabel* kanaLabel_ = nullptr;
  QLineEdit* kanaFilter_ = nullptr;
  QLabel* ageLabel_ = nullptr;
  UpDownArrows* monthArrows_ = nullptr;
  QComboBox* ageBox_ = nullptr;
  QCheckBox* creditBox_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  ListGrid* list_ = nullptr;
  ArrearsListModel* model_ = nullptr;
  ListGrid* summaryList_ = nullptr;
  SummaryListModel* summaryModel_ = nullptr;
  QChartView* chartView_ = nullptr;
  QChart* summaryChart_ = nullptr;
  SaveFileDialog saveDialog_;

  QDate listMonth_;
  QList<ArrearsRow> rows_;         // every patient with a balance, in kana order
  QList<MonthFigures> summary_;
  // The status line after the month's end, the part print also writes.
  QString statusAfterMonthEnd_;
};
