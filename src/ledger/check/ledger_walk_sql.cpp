/*
 * Fills the SQL template of the merged ledger pass with a walk's own parts, runs it, and splits
 * the rows that come back into results for the caller and progress marks. The one-patient form of
 * the block has one input parameter, so RunLedgerWalk picks that form and binds the id together.
 */
#include "ledger/check/ledger_walk_sql.h"

#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

#include "core/progress.h"
#include "db/database.h"
#include "ledger/common/books_sql.h"

namespace {

// The head of stream s, n or z becomes the key when it comes first.
QString takeKeyIfSmaller(const QString& stream) {
  return BooksSql("check/take_key_if_smaller.sql", {{"stream", stream}});
}

}  // namespace

QString LedgerWalkBlock(const LedgerWalk& walk, bool onePatient) {
  return BooksSql(
      "check/ledger_walk.sql",
      {{"input", onePatient ? "(ONE_PATIENT INTEGER = ?) " : QString()},
       {"patient_condition", onePatient ? "WHERE patient_id = : ONE_PATIENT" : QString()},
       {"returns", walk.returns},
       {"declarations", walk.declarations},
       {"bill_key", takeKeyIfSmaller("s")},
       {"payment_key", takeKeyIfSmaller("n")},
       {"balance_key", takeKeyIfSmaller("z")},
       {"visit", walk.visit}});
}

void RunLedgerWalk(Db& db, const LedgerWalk& walk, std::optional<std::int32_t> patientId,
                   Progress* progress, bool mayCancel,
                   const std::function<void(const QSqlQuery& row)>& row) {
  // For one patient nothing is counted: the total stays 1, which the first mark already reaches.
  int total = 1;
  if (progress && !patientId) {
    // A tenth of the walk's time or less; paid only where someone watches.
    QSqlQuery count = db.query("SELECT COUNT(DISTINCT patient_id) FROM zandaka");
    if (count.next()) total = count.value(0).toInt();
    CheckQuery(count);
  }
  if (progress) {
    progress->setTotal(total);
    progress->setDone(0);
  }
  QSqlQuery q = patientId ? db.query(LedgerWalkBlock(walk, true), {*patientId})
                          : db.query(LedgerWalkBlock(walk));
  // The marker column comes last, so its index equals the number of columns in walk.returns.
  const int visitedColumn = q.record().count() - 1;
  while (q.next()) {
    if (q.isNull(visitedColumn)) {
      row(q);
    } else if (progress) {
      // With a total of 10, a count of 12 is shown as 10.
      progress->setDone(std::min(q.value(visitedColumn).toInt(), total));
      if (mayCancel) progress->throwIfCancelled();
    }
  }
  // next() also returns false when a fetch fails, so only this check tells an error from the end.
  CheckQuery(q);
  if (progress) progress->setDone(total);
}
