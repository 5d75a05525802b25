/*
 * Recomputes zandaka from the bills and payments, saves the rows about to change as a CSV file,
 * and writes the corrected values back. The plan and the MERGE are built from the same derived
 * ledger and the same filter for changed rows, so what the backup lists is what the repair writes.
 * RepairLedger keeps the order: plan, backup, write, all inside one RunWrite, then a fresh check
 * of the whole ledger for what is still at odds.
 */
#include "ledger/ledger_repair.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "db/database.h"
#include "ledger/balance_chain_sql.h"

namespace {

// The ledger as it should be, beside the stored zandaka, as the relation
// `chain` (see BalanceChainCtes): per patient and date of any of the three
// tables, has_row, the stored old_* values, the month's sums as seikyu and
// nyukin (a row off the first day keeps its own), new_zenzan and
// new_kurikoshi.  Dates off the first day without a zandaka row are left
// out: the repair never adds such a row.
QString derivedLedgerCtes() {
  // `grouped` folds the three tables into one row per patient and date, and `kept` notes the date
  // of the patient's first zandaka row. `source` takes the month's sums as the new amounts, except
  // off the first day, where the stored ones stay. start_carry repeats the opening balance of that
  // first stored row on all of the patient's rows: if it opened with 2,000, they carry 2,000; with
  // a NULL there or no stored row, 0. The text ends without a main select, as BalanceChainCtes
  // continues the WITH list.
  return QStringLiteral(R"(WITH grouped AS (
  SELECT patient_id, claim_date, SUM(has_row) AS has_row,
    MAX(old_zenzan) AS old_zenzan, MAX(old_seikyu) AS old_seikyu,
    MAX(old_nyukin) AS old_nyukin, MAX(old_kurikoshi) AS old_kurikoshi,
    COALESCE(SUM(billed), 0) AS billed, COALESCE(SUM(paid), 0) AS paid
  FROM (
    SELECT patient_id, claim_date, 0 AS has_row,
      CAST(NULL AS NUMERIC(18,4)) AS old_zenzan, CAST(NULL AS NUMERIC(18,4)) AS old_seikyu,
      CAST(NULL AS NUMERIC(18,4)) AS old_nyukin, CAST(NULL AS NUMERIC(18,4)) AS old_kurikoshi,
      kingaku AS billed, CAST(NULL AS NUMERIC(18,4)) AS paid
    FROM seikyu
    UNION ALL
    SELECT patient_id, claim_date, 0, NULL, NULL, NULL, NULL, NULL, kingaku FROM nyukin
    UNION ALL
    SELECT patient_id, claim_date, 1, zenzan, seikyu, nyukin, kurikoshi, NULL, NULL FROM zandaka
  ) u
  GROUP BY patient_id, claim_date),
kept AS (
  SELECT g.*,
    MIN(CASE WHEN g.has_row = 1 THEN g.claim_date END) OVER (PARTITION BY g.patient_id)
      AS first_row_date
  FROM grouped g
  WHERE g.has_row = 1 OR EXTRACT(DAY FROM g.claim_date) = 1),
source AS (
  SELECT k.patient_id, k.claim_date, k.has_row,
    k.old_zenzan, k.old_seikyu, k.old_nyukin, k.old_kurikoshi,
    k.old_zenzan AS zenzan, k.old_kurikoshi AS kurikoshi,
    CASE WHEN EXTRACT(DAY FROM k.claim_date) <> 1 THEN k.old_seikyu ELSE k.billed END AS seikyu,
    CASE WHEN EXTRACT(DAY FROM k.claim_date) <> 1 THEN k.old_nyukin ELSE k.paid END AS nyukin,
    COALESCE(MAX(CASE WHEN k.claim_date = k.first_row_date THEN k.old_zenzan END)
               OVER (PARTITION BY k.patient_id), 0) AS start_carry
  FROM kept k))") +
         BalanceChainCtes();
}

// IS DISTINCT FROM also catches a stored NULL where the new value is 0, which a plain <> would let
// through. Rows already right are left out of both the plan and the write.
const char kChangedRows[] = R"(
WHERE has_row = 0 OR old_zenzan IS DISTINCT FROM new_zenzan
   OR old_seikyu IS DISTINCT FROM seikyu OR old_nyukin IS DISTINCT FROM nyukin
   OR old_kurikoshi IS DISTINCT FROM new_kurikoshi)";

QString planStatement() {
  // The column order is a contract with PlanLedgerRepair: old amounts from column 3, new ones from
  // column 7, both in the order zenzan, seikyu, nyukin, kurikoshi that valuesAt expects.
  return derivedLedgerCtes() + R"(
SELECT patient_id, claim_date, has_row,
  CAST(old_zenzan AS VARCHAR(32)), CAST(old_seikyu AS VARCHAR(32)),
  CAST(old_nyukin AS VARCHAR(32)), CAST(old_kurikoshi AS VARCHAR(32)),
  CAST(new_zenzan AS VARCHAR(32)), CAST(seikyu AS VARCHAR(32)),
  CAST(nyukin AS VARCHAR(32)), CAST(new_kurikoshi AS VARCHAR(32))
FROM chain)" + kChangedRows + R"(
ORDER BY patient_id, claim_date)";
}

QString repairStatement() {
  // Months without a row are inserted and the others updated. The grouping by patient and date
  // matters here too, since MERGE needs at most one source row for each target row.
  return "MERGE INTO zandaka t USING (\n" + derivedLedgerCtes() + R"(
SELECT patient_id, claim_date, new_zenzan, seikyu, nyukin, new_kurikoshi FROM chain)" +
         kChangedRows + R"() c
ON t.patient_id = c.patient_id AND t.claim_date = c.claim_date
WHEN MATCHED THEN
  UPDATE SET zenzan = c.new_zenzan, seikyu = c.seikyu, nyukin = c.nyukin,
    kurikoshi = c.new_kurikoshi
WHEN NOT MATCHED THEN
  INSERT (claim_date, patient_id, zenzan, seikyu, nyukin, kurikoshi)
  VALUES (c.claim_date, c.patient_id, c.new_zenzan, c.seikyu, c.nyukin, c.new_kurikoshi))";
}

std::optional<Money> exactMoney(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  return Money::fromPlainText(value.toString().trimmed());
}

ZandakaValues valuesAt(const QSqlQuery& q, int first) {
  return {exactMoney(q.value(first)), exactMoney(q.value(first + 1)),
          exactMoney(q.value(first + 2)), exactMoney(q.value(first + 3))};
}

QString csvAmount(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

QStringList csvAmounts(const std::optional<ZandakaValues>& values) {
  // An added row has no old values; four empty fields keep its new amounts under the right
  // headings.
  if (!values) return {QString(), QString(), QString(), QString()};
  return {csvAmount(values->zenzan), csvAmount(values->seikyu), csvAmount(values->nyukin),
          csvAmount(values->kurikoshi)};
}

}  // namespace

int LedgerRepairPlan::addedRowCount() const {
  int added = 0;
  // A row without `before` is one the repair inserts; the rest are changes to stored rows.
  for (const LedgerRepairRow& row : rows) added += row.before ? 0 : 1;
  return added;
}

int LedgerRepairPlan::patientCount() const {
  QSet<std::int32_t> patients;
  for (const LedgerRepairRow& row : rows) patients.insert(row.patientId);
  return static_cast<int>(patients.size());
}

LedgerRepairPlan PlanLedgerRepair(Db& db) {
  LedgerRepairPlan plan;
  QSqlQuery q = db.query(planStatement());
  while (q.next()) {
    LedgerRepairRow row;
    row.patientId = q.value(0).toInt();
    row.claimDate = q.value(1).toDate();
    // has_row decides, not the amounts: a stored row whose four amounts are all NULL still counts
    // as a change, not an addition.
    if (q.value(2).toInt() != 0) row.before = valuesAt(q, 3);
    row.after = valuesAt(q, 7);
    plan.rows.push_back(row);
  }
  CheckQuery(q);
  return plan;
}

RepairBackupError::RepairBackupError(const QString& path, const QString& reason)
    : std::runtime_error((path + ": " + reason).toStdString()), path_(path), reason_(reason) {}

QString RepairBackupFileName(const QDateTime& when) {
  // Year first and zero-padded, so the backups sort by time when sorted by name.
  return "帳簿修復前_" + when.toString("yyyyMMdd_HHmmss") + ".csv";
}

void WriteRepairBackup(const QString& path, const LedgerRepairPlan& plan) {
  // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure on the way
  // leaves no half-written backup under this name.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw RepairBackupError(path, file.errorString());
  QStringList lines = {"区分,利用者ID,請求月,前月残高,請求額,入金額,繰越額,"
                       "修復後前月残高,修復後請求額,修復後入金額,修復後繰越額"};
  for (const LedgerRepairRow& row : plan.rows)
    lines << (QStringList{row.before ? "変更" : "追加", QString::number(row.patientId),
                          row.claimDate.toString("yyyy-MM-dd")} +
              csvAmounts(row.before) + csvAmounts(row.after))
                 .join(',');
  // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding of the Japanese
  // headings.
  const QByteArray bytes = "\xEF\xBB\xBF" + (lines.join("\r\n") + "\r\n").toUtf8();
  // A short write and a failed commit both throw, which is what stops RepairLedger before it
  // changes the table.
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw RepairBackupError(path, file.errorString());
}

LedgerRepairResult RepairLedger(Db& db, const QString& backupFolder, const QDateTime& now) {
  LedgerRepairResult result;
  RunWrite(db, [&](Db& work) {
    // The plan is read through the handle that also writes, and both result fields are set anew,
    // so running this body again would leave nothing from an earlier run.
    result.repaired = PlanLedgerRepair(work);
    result.backupPath.clear();
    if (result.repaired.empty()) return;
    result.backupPath = QDir(backupFolder).filePath(RepairBackupFileName(now));
    // Must come before the write: if the backup can't be saved, the exception leaves the body and
    // the MERGE is never sent.
    WriteRepairBackup(result.backupPath, result.repaired);
    work.exec(repairStatement());
  });
  // Runs even when nothing needed repair. Rows dated off the first are not moved or deleted by the
  // repair, so they still turn up here.
  result.remaining = FindLedgerBreaks(db);
  return result;
}
