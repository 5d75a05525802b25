#pragma once
// One pass over the whole ledger on the server, for the check and the repair.
//
// seikyu, nyukin and zandaka are read in (patient_id, claim_date) order
// along their indexes and merged, so that every patient and date found in
// any of the three is visited once, with the month's sums beside its zandaka
// row.  Nothing is sorted: window functions over the ledger sort every row
// of it, which Firebird does slowly once the rows no longer fit its sort
// memory (measured: a tenth of the speed on 300,000 rows).
//
// The visit, PSQL run for each patient and date, sees:
//   key_patient, key_date     the patient and date visited;
//   first_of_patient          1 on the patient's first date, else 0;
//   billed, paid              the sums of the date's seikyu and nyukin
//                             amounts (0 when none; NULL amounts count as 0);
//   has_row                   1 when zandaka has a row for the date;
//   row_zenzan, row_seikyu,   that row's amounts (NULL without a row);
//   row_nyukin, row_kurikoshi
//   earlier_row               1 when the patient has a zandaka row before
//                             the date;
//   earlier_kurikoshi         the kurikoshi of the latest such row.
// It may use variables of its own (`declarations`) and SUSPEND the block's
// output columns (`returns`).  Variables in its statements are written
// ": name", as Qt would take ":name" for a placeholder.
//
// The block adds a last output column, out_visited INTEGER, for the walk's
// progress: NULL on the rows the visit suspends; on a row of its own, sent
// as each patient's first date is reached, the count of patients reached so
// far.  The rows reach the client in batches as the walk goes, so the count
// tells how far it has come and the client can give up between rows.

#include <QSqlQuery>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class Db;
class Progress;

struct LedgerWalk {
  QString returns;       // "out_patient INTEGER, ..."
  QString declarations;  // "DECLARE carry NUMERIC(18,4);\n..."
  QString visit;
};

// The EXECUTE BLOCK of the walk (ledger_walk.sql) over the whole ledger,
// or, `onePatient`, over the rows of the patient its one input parameter
// ONE_PATIENT names.
QString LedgerWalkBlock(const LedgerWalk& walk, bool onePatient = false);

// Runs the walk over the whole ledger or one patient's rows and hands each
// row the visit suspended to `row` (the columns of `walk.returns`).  With
// `progress`: sets it to the patients reached of the patients that have
// balance rows (counted first; one without any counts as reached beyond the
// total, which it never passes), and gives up with WorkCancelled between
// rows when the user asks, if `mayCancel`.  Errors reach the caller as
// DbError.
void RunLedgerWalk(Db& db, const LedgerWalk& walk, std::optional<std::int32_t> patientId,
                   Progress* progress, bool mayCancel,
                   const std::function<void(const QSqlQuery& row)>& row);
