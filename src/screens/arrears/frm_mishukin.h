#pragma once
// 未収金一覧 and 月次集計: who owes since when at the end of a billing month,
// and the twelve months up to it added up.  Read-only; opened modally from
// the balance list for its month.
//
// The window, its layout and its commands live in frm_mishukin.cpp, the
// arrears list with its filters and totals in frm_mishukin_list.cpp, the
// monthly summary table and chart in frm_mishukin_summary.cpp, printing in
// frm_mishukin_print.cpp.  The age rule
// and the monthly figures are the ledger's (ledger/aging.h,
// ledger/monthly_summary.h).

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

class FrmMishukin : public QDialog {
  Q_OBJECT
 public:
  explicit FrmMishukin(QWidget* parent = nullptr);
  ~FrmMishukin() override;

  // The controls, by the names and indexes the screen's code uses.
  QPushButton* cmdClose() const { return cmdClose_; }
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  QLabel* Label1(int index) const { return Label1_.value(index); }
  QLineEdit* Text1(int index) const { return Text1_.value(index); }
  UpDownArrows* UpDown1() const { return UpDown1_; }
  QComboBox* cboAge() const { return cboAge_; }
  QCheckBox* chkCredit() const { return chkCredit_; }
  QLabel* lblStatus() const { return lblStatus_; }
  QTabWidget* tabMain() const { return tabMain_; }
  ListGrid* fpsList() const { return fpsList_; }        // 未収金一覧
  ListGrid* fpsSummary() const { return fpsSummary_; }  // 月次集計
  QChart* chtSummary() const { return chtSummary_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }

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
  // One patient of the list as read: the ledger's figures with the patient's
  // code, name and kana.
  struct ArrearsRow {
    PatientArrears figures;
    QString code;
    QString name;
    QString kana;
  };

  // frm_mishukin.cpp
  void createControls();
  void setTabOrderAndNames();
  void onJobClicked(int index);
  void openLedgerCardOfRow(int row);
  void updateCaption();

  // frm_mishukin_list.cpp
  void setupListColumns();
  QList<ArrearsRow> readArrearsRows(Db& db, const QDate& month) const;
  bool rowPassesFilters(const ArrearsRow& row) const;
  void fillArrearsRow(int gridRow, const ArrearsRow& row);
  void fillTotalsRow(int gridRow, const QList<const ArrearsRow*>& shown);
  void showStatus(const QList<const ArrearsRow*>& shown);
  QString statusAfterMonthEnd(const QList<const ArrearsRow*>& shown) const;

  // frm_mishukin_summary.cpp
  void setupSummary(QWidget* page);
  void showSummary();
  // On paper the months' era texts write an era's first year 元年.
  void fillChart(QChart& chart, bool onPaper = false) const;

  // frm_mishukin_print.cpp
  void PrintShownTab();

  QPushButton* cmdClose_ = nullptr;
  QMap<int, QPushButton*> cmdJob_;
  QMap<int, QLabel*> Label1_;
  QMap<int, QLineEdit*> Text1_;
  UpDownArrows* UpDown1_ = nullptr;
  QComboBox* cboAge_ = nullptr;
  QCheckBox* chkCredit_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QTabWidget* tabMain_ = nullptr;
  ListGrid* fpsList_ = nullptr;
  ListGrid* fpsSummary_ = nullptr;
  QChartView* chartView_ = nullptr;
  QChart* chtSummary_ = nullptr;
  SaveFileDialog cdlFile_;

  QDate listMonth_;
  QList<ArrearsRow> rows_;         // every patient with a balance, in kana order
  QList<MonthFigures> summary_;
  // The status line after the month's end, the part print also writes.
  QString statusAfterMonthEnd_;
};
