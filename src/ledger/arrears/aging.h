#pragma once
// The age of what a patient owes at the end of a billing month.  Payments
// settle the oldest bills first, so what is still owed is the most recent
// billing: the month's own bill takes as much of the balance as it can, then
// the month before, then the one before that; whatever is left is older.
//
// A patient's balance at the end of a month is the kurikoshi of the latest
// zandaka row up to that month (a row not on the first of a month counts in
// its month); a billed amount is the month's zandaka.seikyu.  NULL amounts
// count as 0.

#include <QDate>
#include <QList>
#include <array>
#include <cstdint>
#include <optional>

#include "core/money.h"

class Db;

// How many months back a bill is; the last one also holds all older ones.
enum class Age { Current = 0, OneMonth = 1, TwoMonths = 2, ThreeOrMore = 3 };
inline constexpr int kAgeCount = 4;

// The balance split by age; all zero for a balance of 0 or below.
using BalanceAges = std::array<Money, kAgeCount>;

// `billed[k]` is what was billed k months before the month (k = 0, 1, 2); a
// bill of 0 or below (a month with no row, or one whose offsets outweigh its
// bills) takes nothing.
BalanceAges SplitByAge(Money balance, const std::array<Money, 3>& billed);

// The oldest age that holds part of the balance; nothing when none does.
std::optional<Age> OldestAge(const BalanceAges& ages);

struct PatientArrears {
  std::int32_t patientId = 0;
  Money balance;            // below 0: a credit, with no ages
  BalanceAges ages{};
  QDate lastPaymentDate;    // the day the last payment up to the month was entered; null: none
  std::optional<Money> lastPaymentAmount;  // that billing month's paid amount
};

// Every patient of the billing product whose balance at the end of `month`
// is not 0, in patient id order.  A few statements for the whole ledger;
// throws DbError.
QList<PatientArrears> ReadArrears(Db& db, const QDate& month);
