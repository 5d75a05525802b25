#pragma once
// The months of one patient that the ledger check finds at odds with their
// rows, as notes the card puts on them: which rule and by how much.

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QString>
#include <cstdint>

class Db;

// One note per break, in the order of the rules, by the break's claim date.  Runs on the caller's
// transaction; throws DbError.
QMap<QDate, QStringList> ReadBreakNotes(Db& db, std::int32_t patientId);
