#pragma once
// The chain of a patient's monthly balances in zandaka: each month starts
// from the latest earlier month's balance carried forward, and carries
// zenzan + seikyu - nyukin on.  All three run on the caller's handle and so
// inside the caller's transaction; errors reach the caller as DbError.

#include <QDate>
#include <cstdint>
#include <optional>

#include "ledger/money.h"

class Db;

// The balance the patient's `month` starts from, as the balance list shows
// it when loaded now: the month's own stored zenzan when its row holds one
// (so an opening balance in a first row stays), otherwise kurikoshi of the
// latest earlier row, otherwise 0.  Writers read it inside their
// transaction, never from a screen that another workstation may have made
// stale.
Money PreviousBalance(Db& db, std::int32_t patientId, const QDate& month);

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

// kurikoshi of the patient's latest row before `month`; nothing when none.
std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month);

// Re-derives zenzan and kurikoshi of the patient's row for `month`, if any.
void RecalcBalanceRow(Db& db, std::int32_t patientId, const QDate& month);

// Re-derives, in month order, every row of the patient after `month`, in one
// round trip to the server whatever the number of later months.
void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month);
