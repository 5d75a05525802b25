#pragma once
// The rows of the arrears window's two lists and their models: the arrears
// list (a patient a row, then the totals) and the monthly summary (a month a
// row, then the totals).

#include <QList>
#include <QString>
#include <variant>

#include "grid/row_list_model.h"
#include "ledger/arrears/aging.h"
#include "ledger/arrears/monthly_summary.h"

// One patient of the arrears list as read: the ledger's figures with the
// patient's code, name and kana.
struct ArrearsRow {
  PatientArrears figures;
  QString code;
  QString name;
  QString kana;
};

// The last row of the arrears list: the rows shown above it added up.
struct ArrearsTotals {
  int patients = 0;
  Money balance;
  BalanceAges ages{};
};

ArrearsTotals ArrearsTotalsOf(const QList<const ArrearsRow*>& rows);

using ArrearsListRow = std::variant<ArrearsRow, ArrearsTotals>;

// The arrears list's columns in their order; the four ages follow each
// other from this month's bills to the oldest.
enum class ArrearsColumn {
  PatientId,
  PatientCode,
  PatientName,
  Kana,
  Balance,
  ThisMonth,
  OneMonthAgo,
  TwoMonthsAgo,
  ThreeOrMoreMonthsAgo,
  LastPaymentDate,
  LastPayment,
};

QList<ColumnSpec> ArrearsColumns();

class ArrearsListModel : public RowListModel<ArrearsListRow, ArrearsColumn> {
 protected:
  void showRecord(int row) override;

 private:
  void showAges(int row, const BalanceAges& ages);
};

// A row of the monthly summary: a month's figures, or the totals row, whose
// billed and paid amounts add up the months' (balances at a month's end do
// not add up, so it leaves them out).
struct SummaryRow {
  MonthFigures figures;
  bool totals = false;
};

enum class SummaryColumn {
  Month,
  BilledCare,
  BilledSelfPay,
  BilledOther,
  Billed,
  Paid,
  Outstanding,
  Credits,
  Debtors,
};

QList<ColumnSpec> SummaryColumns();

class SummaryListModel : public RowListModel<SummaryRow, SummaryColumn> {
 public:
  // The months in order, then their totals.
  void setMonths(const QList<MonthFigures>& months);

 protected:
  void showRecord(int row) override;
};
