/*
 * Gives back an empty map without reading either argument.
 */
#include "screens/ledger_card/ledger_card_marks.h"

QMultiMap<QDate, QString> ReadBreakNotes(Db& /*db*/, std::int32_t /*patientId*/) { return {}; }
