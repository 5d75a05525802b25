#pragma once
// All the ledger card shows of one patient, read at one moment.

#include <QDate>
#include <QMap>
#include <QStringList>
#include <cstdint>

#include "ledger/ledger_card/ledger_card_rows.h"

class Db;

struct LedgerCard {
  LedgerCardRows rows;
  // What the ledger check finds wrong, per claim date: one note per rule.
  QMap<QDate, QStringList> breakNotes;
};

// The patient, the patient's rows and the check's notes on them, read in one
// snapshot transaction of their own, so that they agree with each other even
// while another desk writes.  Throws DbError.
LedgerCard ReadLedgerCard(Db& db, std::int32_t patientId);
