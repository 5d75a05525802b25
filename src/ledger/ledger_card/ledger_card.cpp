/*
 * Reads a patient's rows and check notes between one transaction's start and commit; apart, the
 * two could disagree.
 */
#include "ledger/ledger_card/ledger_card.h"

#include "db/database.h"
#include "ledger/ledger_card/ledger_card_marks.h"

LedgerCard ReadLedgerCard(Db& db, std::int32_t patientId) {
  LedgerCard card;
  Transaction snapshot(db);
  card.rows = ReadLedgerCardRows(db, patientId);
  card.breakNotes = ReadBreakNotes(db, patientId);
  snapshot.commit();
  return card;
}
