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

// kurikoshi of the patient's latest row before `month`; nothing when none.
std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month);

// Re-derives zenzan and kurikoshi of the patient's row for `month`, if any.
void RecalcBalanceRow(Db& db, std::int32_t patientId, const QDate& month);

// Re-derives, in month order, every row of the patient after `month`, in one
// round trip to the server whatever the number of later months.
void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month);
