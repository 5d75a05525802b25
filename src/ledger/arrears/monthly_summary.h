#pragma once
// The ledger month by month, for the accountant: what was billed (by kind),
// what came in, and what was still out at each month's end.

#include <QDate>
#include <QList>

#include "core/money.h"

class Db;

struct MonthFigures {
  QDate month;          // first day of the billing month
  Money billedCare;     // seikyu rows of claim type 1 (介護)
  Money billedSelfPay;  // claim type 2 (自費)
  Money billedOther;    // any other type: rows added by hand
  Money billedTotal;
  Money paid;           // nyukin rows of the month
  // Over every patient of the billing product, from the balance at the
  // month's end (the same balance the arrears list ages): the sum of the
  // positive ones, the sum of the negative ones, and how many are positive.
  Money outstanding;
  Money credits;
  int debtors = 0;
};

// The `count` billing months ending with `lastMonth`, oldest first; months
// without rows are there with zeros.  A row dated within a month counts in
// that month; NULL amounts count as 0.  Three statements for the whole
// ledger; throws DbError.
QList<MonthFigures> ReadMonthlySummary(Db& db, const QDate& lastMonth, int count = 12);
