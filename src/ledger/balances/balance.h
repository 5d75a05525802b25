#pragma once
// The chain of a patient's monthly balances in zandaka: each month starts
// from the latest earlier month's balance carried forward, and carries
// zenzan + seikyu - nyukin on.  All of them run on the caller's handle and so
// inside the caller's transaction; errors reach the caller as DbError.

#include <QDate>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/money.h"

class Db;

// The balance the patient's `month` starts from, as the balance list shows it
// when loaded now: the month's own stored zenzan when its row holds one (so
// an opening balance in a first row stays), otherwise GetPrevCarryOver,
// otherwise 0 (PreviousBalanceSql in balance_sql.h, the one rule).  Writers
// read it inside their transaction, never from a screen that another
// workstation may have made stale.
Money PreviousBalance(Db& db, std::int32_t patientId, const QDate& month);

// The sums of the patient's seikyu and nyukin amounts of the month; nothing
// when the month has no such rows.
std::optional<Money> MonthBilledSum(Db& db, std::int32_t patientId, const QDate& month);
std::optional<Money> MonthPaidSum(Db& db, std::int32_t patientId, const QDate& month);

// A month's balance row as StoreMonthBalance wrote it.
struct MonthBalance {
  Money zenzan;
  Money billed;
  Money paid;
  Money kurikoshi;
};

// Writes the patient's balance row of `month` (inserting it when missing)
// from PreviousBalance and the month's seikyu and nyukin sums, then
// re-derives every later month.  An amount beyond the range of money fails
// as DbError, like any other failed write.
MonthBalance StoreMonthBalance(Db& db, std::int32_t patientId, const QDate& month);

// The balance carried into `month`: kurikoshi of the patient's latest row
// before it, a NULL one counting as 0; nothing when there is no such row.
std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month);

// Re-derives zenzan and kurikoshi of the patient's row for `month`, if any.
void RecalcBalanceRow(Db& db, std::int32_t patientId, const QDate& month);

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
// RecalcBalanceRow for `month` followed by PropagateBalances from `month`
// leaves.  Only rows whose values change are written; other patients' rows
// are never touched.  Errors reach the caller as DbError.
void PropagateBalancesForPatients(Db& db, const std::vector<std::int32_t>& patientIds,
                                  const QDate& month);
