#include "ledger/check/ledger_repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <chrono>

#include "core/billing_month.h"
#include "db/database.h"
#include "ledger/balances/balance_chain_sql.h"
#include "ledger/check/ledger_walk_sql.h"
#include "ledger/common/books_sql.h"
#include "ledger/history/change_history.h"

namespace {

// Every zandaka row the repair changes or adds: patient, date, has_row, the
// stored amounts and the derived ones (zenzan, seikyu, nyukin, kurikoshi),
// all as exact text, in patient and date order.
//
// Per patient, the balance carried starts at the opening balance, the zenzan
// of the patient's earliest zandaka row (0 when NULL), which goes to the
// patient's first month even when that month has no row yet.  A month's row
// takes the month's sums, the balance carried as zenzan, and carries
// zenzan + seikyu - nyukin on.  A row off a month's first day keeps its
// amounts and carries its kurikoshi on (a NULL one as 0).  Dates off the
// first day without a zandaka row are left out: the repair never adds one.
LedgerWalk planWalk() {
  LedgerWalk walk;
  walk.returns =
      "out_patient INTEGER, out_date DATE, out_has_row SMALLINT,"
      " old_zenzan VARCHAR(32), old_seikyu VARCHAR(32), old_nyukin VARCHAR(32),"
      " old_kurikoshi VARCHAR(32), out_zenzan VARCHAR(32), out_seikyu VARCHAR(32),"
      " out_nyukin VARCHAR(32), out_kurikoshi VARCHAR(32)";
  walk.declarations = BalanceChainDeclarations() +
                      "DECLARE closed_through DATE;\nDECLARE closed_read SMALLINT = 0;\n";
  walk.visit = BooksSql("check/repair_visit.sql");
  return walk;
}

// The planned rows are written by key, this many to a statement: each
// statement is short, so the lock-wait limit measures only a wait for rows
// another workstation holds.
constexpr int kRowsPerWrite = 50;

// Writes `rows` rows whose values come as bound parameters: patient, month,
// then the four amounts as exact decimal text.
QString writeBlock(int rows) {
  QStringList parameters;
  QString writes;
  for (int i = 0; i < rows; ++i) {
    parameters << QString("P%1 INTEGER = ?, M%1 DATE = ?, Z%1 VARCHAR(40) = ?, S%1 VARCHAR(40) = ?,"
                          " N%1 VARCHAR(40) = ?, K%1 VARCHAR(40) = ?")
                      .arg(i);
    // Qt takes ":name" for a placeholder of its own; Firebird reads ": NAME" alike.
    writes += QString("  UPDATE OR INSERT INTO zandaka (claim_date, patient_id, zenzan, seikyu, nyukin,"
                      " kurikoshi) VALUES (: M%1, : P%1, CAST(: Z%1 AS NUMERIC(18,4)),"
                      " CAST(: S%1 AS NUMERIC(18,4)), CAST(: N%1 AS NUMERIC(18,4)),"
                      " CAST(: K%1 AS NUMERIC(18,4))) MATCHING (patient_id, claim_date);\n")
                  .arg(i);
  }
  return BooksSql("check/repair_write.sql",
                  {{"row_parameters", parameters.join(",\n    ")}, {"writes", writes}});
}

QVariant amountParameter(const std::optional<Money>& amount) {
  return amount ? QVariant(amount->toPlainText()) : QVariant(QMetaType::fromType<QString>());
}

// The rows in writes of kRowsPerWrite; `progress`, when given, counts the
// rows written and may stop the writes between two of them.
void writePlannedRows(Db& db, const LedgerRepairPlan& plan, Progress* progress) {
  if (progress) {
    progress->setTotal(plan.rowCount());
    progress->setDone(0);
  }
  for (std::size_t first = 0; first < plan.rows.size(); first += kRowsPerWrite) {
    const std::size_t end = std::min(plan.rows.size(), first + kRowsPerWrite);
    QVariantList values;
    for (std::size_t i = first; i < end; ++i) {
      const LedgerRepairRow& row = plan.rows[i];
      values << row.patientId << row.claimDate << amountParameter(row.after.previousBalance)
             << amountParameter(row.after.billed) << amountParameter(row.after.paid)
             << amountParameter(row.after.carriedForward);
    }
    db.execPrepared(writeBlock(static_cast<int>(end - first)), values);
    if (progress) {
      progress->setDone(static_cast<int>(end));
      progress->throwIfCancelled();
    }
  }
}

BalanceRowValues valuesAt(const QSqlQuery& q, int first) {
  return {MoneyFromField(q.value(first)), MoneyFromField(q.value(first + 1)),
          MoneyFromField(q.value(first + 2)), MoneyFromField(q.value(first + 3))};
}

QString csvAmount(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

QStringList csvAmounts(const std::optional<BalanceRowValues>& values) {
  if (!values) return {QString(), QString(), QString(), QString()};
  return {csvAmount(values->previousBalance), csvAmount(values->billed), csvAmount(values->paid),
          csvAmount(values->carriedForward)};
}

LedgerRepairPlan planRepair(Db& db, Progress* progress) {
  LedgerRepairPlan plan;
  RunLedgerWalk(db, planWalk(), std::nullopt, progress, true, [&](const QSqlQuery& q) {
    LedgerRepairRow row;
    row.patientId = q.value(0).toInt();
    row.claimDate = q.value(1).toDate();
    if (q.value(2).toInt() != 0) row.before = valuesAt(q, 3);
    row.after = valuesAt(q, 7);
    plan.rows.push_back(row);
  });
  return plan;
}

LedgerRepairResult repairLedger(Db& db, const QString& backupFolder, Progress* progress,
                                const QDateTime& now) {
  LedgerRepairResult result;
  try {
    RunWrite(db, [&](Db& work) {
      // The plan reads the transaction's snapshot, which never waits for rows
      // another workstation holds, and may take long on a large ledger: no
      // limit for it.  The writes that follow wait no longer than the setting.
      const std::chrono::milliseconds writeLimit = work.lockWaitLimit();
      work.setLockWaitLimit(std::chrono::milliseconds::zero());
      result.repaired = planRepair(work, progress);
      work.setLockWaitLimit(writeLimit);
      result.backupPath.clear();
      if (result.repaired.empty()) return;
      result.backupPath = QDir(backupFolder).filePath(RepairBackupFileName(now));
      WriteRepairBackup(result.backupPath, result.repaired);
      NameOperation(work, operation_name::kRepair, QFileInfo(result.backupPath).fileName());
      writePlannedRows(work, result.repaired, progress);
      RecordProgramEntry(work, "ZANDAKA", RepairHistoryNote(result.backupPath, result.repaired));
    });
  } catch (const WorkCancelled&) {
    // Rolled back: a backup would stand for a repair that never happened.
    if (!result.backupPath.isEmpty()) QFile::remove(result.backupPath);
    throw;
  }
  // A check of a large ledger may take longer than any write would wait.
  // The repair is committed: a cancel no longer undoes anything.
  const std::chrono::milliseconds limit = db.lockWaitLimit();
  db.setLockWaitLimit(std::chrono::milliseconds::zero());
  result.remaining =
      progress ? FindLedgerBreaks(db, *progress, CheckCancel::Ignored) : FindLedgerBreaks(db);
  db.setLockWaitLimit(limit);
  return result;
}

}  // namespace

int LedgerRepairPlan::addedRowCount() const {
  int added = 0;
  for (const LedgerRepairRow& row : rows) added += row.before ? 0 : 1;
  return added;
}

int LedgerRepairPlan::patientCount() const {
  QSet<std::int32_t> patients;
  for (const LedgerRepairRow& row : rows) patients.insert(row.patientId);
  return static_cast<int>(patients.size());
}

LedgerRepairPlan PlanLedgerRepair(Db& db) { return planRepair(db, nullptr); }

LedgerRepairPlan PlanLedgerRepair(Db& db, Progress& progress) {
  return planRepair(db, &progress);
}

RepairBackupError::RepairBackupError(const QString& path, const QString& reason)
    : LedgerError("修復前の値を保存できないため、修復しませんでした。\n" + path + "\n" + reason,
                  (path + ": " + reason).toStdString()),
      path_(path),
      reason_(reason) {}

QString RepairBackupFileName(const QDateTime& when) {
  return "帳簿修復前_" + when.toString("yyyyMMdd_HHmmss") + ".csv";
}

void WriteRepairBackup(const QString& path, const LedgerRepairPlan& plan) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw RepairBackupError(path, file.errorString());
  QStringList lines = {"区分,利用者ID,請求月,前月残高,請求額,入金額,繰越額,"
                       "修復後前月残高,修復後請求額,修復後入金額,修復後繰越額"};
  for (const LedgerRepairRow& row : plan.rows)
    lines << (QStringList{row.before ? "変更" : "追加", QString::number(row.patientId),
                          row.claimDate.toString("yyyy-MM-dd")} +
              csvAmounts(row.before) + csvAmounts(row.after))
                 .join(',');
  const QByteArray bytes = "\xEF\xBB\xBF" + (lines.join("\r\n") + "\r\n").toUtf8();
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw RepairBackupError(path, file.errorString());
}

QString RepairHistoryNote(const QString& backupPath, const LedgerRepairPlan& plan) {
  QStringList lines = {QString("修復前の値: %1").arg(backupPath),
                       QString("残高の行を%1行変更、%2行追加（%3人）")
                           .arg(plan.rowCount() - plan.addedRowCount())
                           .arg(plan.addedRowCount())
                           .arg(plan.patientCount())};
  for (const LedgerRepairRow& row : plan.rows)
    lines << QString("%1 利用者ID %2 %3: %4 → %5")
                 .arg(row.before ? "変更" : "追加")
                 .arg(row.patientId)
                 .arg(EraMonthText(row.claimDate))
                 .arg(csvAmounts(row.before).join('/'), csvAmounts(row.after).join('/'));
  return lines.join('\n');
}

LedgerRepairResult RepairLedger(Db& db, const QString& backupFolder, const QDateTime& now) {
  return repairLedger(db, backupFolder, nullptr, now);
}

LedgerRepairResult RepairLedger(Db& db, const QString& backupFolder, Progress& progress,
                                const QDateTime& now) {
  return repairLedger(db, backupFolder, &progress, now);
}
