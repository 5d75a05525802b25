#pragma once
// The chain of a patient's monthly balances in zandaka: each month starts
// from the latest earlier month's balance carried forward, and carries
// zenzan + seikyu - nyukin on.  All of them run on the caller's handle and so
// inside the caller's transaction; errors reach the caller as DbError.

#include <QDate>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/money.h"

class Db;

// The balance the patient's `month` starts from, the ledger's one rule of
// the previous balance (previous_balance.sql): the month's own stored zenzan
// when its row holds one (so an opening balance in a first row stays),
// otherwise the kurikoshi of the patient's latest row before the month (a
// NULL one counting as 0); nothing when there is neither.  The month row
// writer stores it (as 0 for nothing), the balance list shows it.
std::optional<Money> PreviousBalance(Db& db, std::int32_t patientId, const QDate& month);

// The sum of the patient's nyukin amounts of the month; nothing when the
// month has no such rows.
std::optional<Money> MonthPaidSum(Db& db, std::int32_t patientId, const QDate& month);

// A month's balance row as StoreMonthBalance wrote it.
struct MonthBalance {
  Money previousBalance;
  Money billed;
  Money paid;
  Money carriedForward;
};

// Writes the patient's balance row of `month` by the one writer
// (month_balance_row.sql: the previous balance and the month's seikyu and
// nyukin sums, inserting the row when missing), then re-derives every later
// month, in one round trip.  A balance beyond the range of money is refused
// as InputError and leaves the month's row as it was.
MonthBalance StoreMonthBalance(Db& db, std::int32_t patientId, const QDate& month);

// Runs a block that ends as month_balance_result.sql (such as
// store_month_balance.sql) with `values` bound in order, and returns the
// month's row it wrote.  Outside a transaction it runs in one of its own.
// Throws InputError for a balance beyond the range of money, DbError.
MonthBalance RunMonthBalanceBlock(Db& db, const QString& block, const QVariantList& values);

// Re-derives, in month order, every row of the patient after `month`, in one
// round trip to the server whatever the number of later months.
void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month);

// Re-derives on the server, in one statement per thousand patients (a walk
// along their rows in patient and date order) on the caller's handle (and so
// in the caller's transaction), zenzan and kurikoshi
// of every row of the given patients from `month` on, the month's own row
// included, by the rules PropagateBalances follows after the month:
// - a row on the first of a month gets as zenzan the kurikoshi of the row
//   before it (a NULL one counting as 0), and as kurikoshi zenzan + seikyu -
//   nyukin (NULL when seikyu or nyukin is NULL);
// - a row off a month's first day keeps its values, and its kurikoshi is what
//   it passes on;
// - the first row handled starts from the kurikoshi of the patient's latest
//   row before `month` (NULL counting as 0) when there is one; when there is
//   none it is the patient's earliest row, whose zenzan is the opening balance
//   and stays as stored (so kurikoshi = zenzan + seikyu - nyukin there too).
// So for a patient with a row before `month` it leaves exactly what
// re-deriving the month's own row from the balance carried into it followed
// by PropagateBalances from `month` leaves.  Only rows whose values change are written; other patients' rows
// are never touched.  Errors reach the caller as DbError.
void PropagateBalancesForPatients(Db& db, const std::vector<std::int32_t>& patientIds,
                                  const QDate& month);
