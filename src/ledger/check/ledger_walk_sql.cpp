#include "ledger/check/ledger_walk_sql.h"

#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

#include "core/progress.h"
#include "db/database.h"

namespace {

// The next row of a cursor into its variables; `more` becomes 0 at the end.
QString fetch(const QString& cursor, const QString& into, const QString& more) {
  return "FETCH " + cursor + " INTO " + into + "; IF (ROW_COUNT = 0) THEN " + more + " = 0;\n";
}

// The head of stream s, n or z becomes the key when it comes first.
QString takeKeyIfSmaller(const QString& stream) {
  return QString(R"(    IF (%1_more = 1 AND (key_patient IS NULL OR %1_patient < key_patient
                        OR (%1_patient = key_patient AND %1_date < key_date))) THEN
    BEGIN
      key_patient = %1_patient;
      key_date = %1_date;
    END
)").arg(stream);
}

}  // namespace

QString LedgerWalkBlock(const LedgerWalk& walk, bool onePatient) {
  const QString input = onePatient ? "(ONE_PATIENT INTEGER = ?) " : QString();
  const QString patientCondition = onePatient ? "WHERE patient_id = : ONE_PATIENT" : QString();
  const QString fetchBill = fetch("bills", "s_patient, s_date, s_amount", "s_more");
  const QString fetchPayment = fetch("payments", "n_patient, n_date, n_amount", "n_more");
  const QString fetchBalance =
      fetch("balances", "z_patient, z_date, z_zenzan, z_seikyu, z_nyukin, z_kurikoshi", "z_more");
  const QString order = " ORDER BY patient_id, claim_date";
  return "EXECUTE BLOCK " + input + "RETURNS (" + walk.returns + ", out_visited INTEGER)\nAS\n" +
         R"(DECLARE key_patient INTEGER;
DECLARE key_date DATE;
DECLARE first_of_patient SMALLINT;
DECLARE billed NUMERIC(18,4);
DECLARE paid NUMERIC(18,4);
DECLARE has_row SMALLINT;
DECLARE row_zenzan NUMERIC(18,4);
DECLARE row_seikyu NUMERIC(18,4);
DECLARE row_nyukin NUMERIC(18,4);
DECLARE row_kurikoshi NUMERIC(18,4);
DECLARE earlier_row SMALLINT = 0;
DECLARE earlier_kurikoshi NUMERIC(18,4);
DECLARE last_patient INTEGER;
DECLARE patients_reached INTEGER = 0;
DECLARE s_patient INTEGER;
DECLARE s_date DATE;
DECLARE s_amount NUMERIC(18,4);
DECLARE s_more SMALLINT = 1;
DECLARE n_patient INTEGER;
DECLARE n_date DATE;
DECLARE n_amount NUMERIC(18,4);
DECLARE n_more SMALLINT = 1;
DECLARE z_patient INTEGER;
DECLARE z_date DATE;
DECLARE z_zenzan NUMERIC(18,4);
DECLARE z_seikyu NUMERIC(18,4);
DECLARE z_nyukin NUMERIC(18,4);
DECLARE z_kurikoshi NUMERIC(18,4);
DECLARE z_more SMALLINT = 1;
)" + walk.declarations +
         "DECLARE bills CURSOR FOR (SELECT patient_id, claim_date, kingaku FROM seikyu " +
         patientCondition + order + ");\n" +
         "DECLARE payments CURSOR FOR (SELECT patient_id, claim_date, kingaku FROM nyukin " +
         patientCondition + order + ");\n" +
         "DECLARE balances CURSOR FOR (SELECT patient_id, claim_date, zenzan, seikyu, nyukin,"
         " kurikoshi FROM zandaka " + patientCondition + order + ");\n" +
         "BEGIN\n  OPEN bills;\n  OPEN payments;\n  OPEN balances;\n  " + fetchBill + "  " +
         fetchPayment + "  " + fetchBalance + R"(  WHILE (s_more = 1 OR n_more = 1 OR z_more = 1) DO
  BEGIN
    -- The smallest key at the heads of the three streams.
    key_patient = NULL;
)" + takeKeyIfSmaller("s") + takeKeyIfSmaller("n") + takeKeyIfSmaller("z") + R"(    first_of_patient = IIF(key_patient IS DISTINCT FROM last_patient, 1, 0);
    IF (first_of_patient = 1) THEN
    BEGIN
      last_patient = key_patient;
      earlier_row = 0;
      earlier_kurikoshi = NULL;
      patients_reached = patients_reached + 1;
      out_visited = patients_reached;
      SUSPEND;
      out_visited = NULL;
    END
    billed = 0;
    WHILE (s_more = 1 AND s_patient = key_patient AND s_date = key_date) DO
    BEGIN
      billed = billed + COALESCE(s_amount, 0);
      )" + fetchBill + R"(    END
    paid = 0;
    WHILE (n_more = 1 AND n_patient = key_patient AND n_date = key_date) DO
    BEGIN
      paid = paid + COALESCE(n_amount, 0);
      )" + fetchPayment + R"(    END
    has_row = 0;
    row_zenzan = NULL;
    row_seikyu = NULL;
    row_nyukin = NULL;
    row_kurikoshi = NULL;
    IF (z_more = 1 AND z_patient = key_patient AND z_date = key_date) THEN
    BEGIN
      has_row = 1;
      row_zenzan = z_zenzan;
      row_seikyu = z_seikyu;
      row_nyukin = z_nyukin;
      row_kurikoshi = z_kurikoshi;
      )" + fetchBalance + R"(    END
)" + walk.visit + R"(
    IF (has_row = 1) THEN
    BEGIN
      earlier_row = 1;
      earlier_kurikoshi = row_kurikoshi;
    END
  END
  CLOSE bills;
  CLOSE payments;
  CLOSE balances;
END)";
}

void RunLedgerWalk(Db& db, const LedgerWalk& walk, std::optional<std::int32_t> patientId,
                   Progress* progress, bool mayCancel,
                   const std::function<void(const QSqlQuery& row)>& row) {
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
  const int visitedColumn = q.record().count() - 1;
  while (q.next()) {
    if (q.isNull(visitedColumn)) {
      row(q);
    } else if (progress) {
      progress->setDone(std::min(q.value(visitedColumn).toInt(), total));
      if (mayCancel) progress->throwIfCancelled();
    }
  }
  CheckQuery(q);
  if (progress) progress->setDone(total);
}
