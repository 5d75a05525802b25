#pragma once
// What each payment paid for: the one rule that matches a patient's payments
// with what the patient owes.
//
// For each patient the debts stand in one line, oldest first: the opening
// balance (the 前月残高 of the patient's earliest balance row), then each
// billing month's bill (the sum of its seikyu rows, so a negative row, a
// refund or a correction, lowers its month's debt), a month's money paid
// back (a negative nyukin row) after its bill.  The credits stand in another
// line in date order: a negative opening balance first, then the payments
// by their date (the billing month's first day when a payment has none) and
// id, a month whose bill comes out below 0 on that month's first day.
//
// Each credit settles the oldest debt still open, then the next: a payment
// larger than what is owed settles the next bills as they come (a credit),
// and one that comes before any bill waits for them.  What no credit
// reaches stays owed; what no debt takes is a credit left over.
//
// A month that a credit settles only in part is settled row by row in a
// fixed order (SpreadOverRows): 介護保険 利用者負担 first, then 自費, then
// every other row, within each by row id.
//
// The server hands over each patient's bills, payments and opening balance
// by plain statements in patient order; MatchOldestFirst matches the two
// lines here, one patient at a time.  The arrears ages come from the same
// function.

#include <QDate>
#include <QList>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/money.h"

class Db;

enum class DebtKind {
  None = -1,    // a credit no debt takes (yet)
  Opening = 0,  // the opening balance
  Bill = 1,     // a billing month's bill
  PaidBack = 2, // money paid back to the patient (a negative payment row)
};

enum class CreditKind {
  None = -1,         // a debt no credit reaches (still owed)
  Opening = 0,       // an opening balance below 0
  Payment = 1,       // a payment (nyukin row)
  NegativeBill = 2,  // a billing month whose bill comes out below 0
};

// One piece of the matching: `amount` of one debt settled by one credit, or
// the part of a debt still owed (credit None), or the part of a credit left
// over (debt None).
struct AllocationPiece {
  std::int32_t patientId = 0;

  DebtKind debtKind = DebtKind::None;
  QDate debtMonth;       // the billing month of a bill or a paid-back row; null otherwise
  std::int32_t debtId = 0;  // the nyukin id of a paid-back row; 0 otherwise
  Money debtAmount;      // the whole debt
  Money debtOffset;      // how much of the debt earlier pieces settled

  CreditKind creditKind = CreditKind::None;
  std::int32_t paymentId = 0;  // the nyukin id of a payment; 0 otherwise
  QDate creditDate;      // the day of a payment (or a negative bill's month)
  QDate creditMonth;     // the billing month a payment is entered under
  Money creditAmount;    // the whole credit
  Money creditOffset;    // how much of the credit earlier pieces used

  Money amount;
};

// Which part of the ledger the matching sees.
struct AllocationScope {
  // Only bills and payments of billing months up to this one (a balance at
  // the end of the month); nothing: all of them.
  std::optional<QDate> upToMonth;
  // Only these patients; nothing: every patient.
  std::optional<QList<std::int32_t>> patientIds;
};

// Streams every piece of the patients of the scope to `each`, patient by
// patient (ascending id), each patient's debts oldest first.  A short list
// of patients reads only their rows.  Throws DbError.
void ReadAllocation(Db& db, const AllocationScope& scope,
                    const std::function<void(const AllocationPiece&)>& each);

// One piece of MatchOldestFirst: `amount` of debt `debt` settled by credit
// `credit` (indexes into the lines), -1 for none: a debt's part still owed
// or a credit's part left over.
struct MatchedPiece {
  int debt = -1;
  int credit = -1;
  Money amount;
};

// The rule itself: `debts` oldest first, `credits` in date order; each
// credit settles the oldest debt still open, then the next.  The pieces come
// in that order, a debt's pieces one after another and so a credit's; then
// what no credit reached (debt by debt), or what no debt took (credit by
// credit).  A line of 0 or below takes no part.
QList<MatchedPiece> MatchOldestFirst(const QList<Money>& debts, const QList<Money>& credits);

// One row of a billing month, as the fixed order spreads a partial
// settlement over them.
struct MonthRow {
  std::int32_t id = 0;  // the seikyu id
  int claimType = 0;
  Money amount;
};

// The order rows of a month are settled in: 介護保険 利用者負担, 自費, then
// every other kind; within each by id.
int SettlementRank(int claimType);

// The part of each row (in the order of `rows`) that a piece settles: the
// piece covers `amount` of the month's debt from `offset` on.  Rows are
// settled in SettlementRank order.  A negative row lowers the rows of its
// own kind first (the last of them first), then the other rows from the
// last in the order; a settled month thus shows each row as billed.  The
// parts add up to `amount` when the piece lies within the month's debt.
QList<Money> SpreadOverRows(const QList<MonthRow>& rows, Money offset, Money amount);
