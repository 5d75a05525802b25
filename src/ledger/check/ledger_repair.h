#pragma once
// The repair of the ledger: zandaka rebuilt from the rows it is derived from
// (seikyu and nyukin, which it never touches).  Every month of every patient
// that has bills or payments gets a zandaka row holding their sums, and
// every chain is derived again with the rules of the carry-forward: each
// patient's earliest row keeps its zenzan, the
// opening balance (a NULL one becomes 0; when the repair adds a row before
// it, the added row takes the opening balance over).  Rows off a month's
// first day are never rewritten nor added.
//
// In one transaction: the plan, every row that changes or is added, is read
// in one pass over the ledger from the transaction's snapshot; the old values of those
// rows go to a CSV file (no file, no repair); the rows are written by key, fifty
// to a statement, each waiting for rows another workstation holds no
// longer than the lock-wait setting (a row another workstation changed since
// the snapshot fails the repair as a lock conflict).  Then the ledger is
// checked again.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "ledger/check/ledger_check.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/progress.h"

class Db;

struct BalanceRowValues {
  std::optional<Money> previousBalance, billed, paid, carriedForward;
  friend bool operator==(const BalanceRowValues&, const BalanceRowValues&) = default;
};

// One row the repair writes: its values before (nothing at all for a row it
// adds) and after.
struct LedgerRepairRow {
  std::int32_t patientId = 0;
  QDate claimDate;
  std::optional<BalanceRowValues> before;
  BalanceRowValues after;
  friend bool operator==(const LedgerRepairRow&, const LedgerRepairRow&) = default;
};

struct LedgerRepairPlan {
  std::vector<LedgerRepairRow> rows;  // ordered by patient and month
  bool empty() const { return rows.empty(); }
  int rowCount() const { return static_cast<int>(rows.size()); }
  int addedRowCount() const;
  int patientCount() const;
  friend bool operator==(const LedgerRepairPlan&, const LedgerRepairPlan&) = default;
};

// What the repair would write now, read set-based in one statement.  Errors
// reach the caller as DbError.  With `progress`: the patients read so far of
// all, and WorkCancelled between rows when the user cancels.
LedgerRepairPlan PlanLedgerRepair(Db& db);
LedgerRepairPlan PlanLedgerRepair(Db& db, Progress& progress);

// The backup could not be written: nothing was repaired.
class RepairBackupError : public LedgerError {
 public:
  RepairBackupError(const QString& path, const QString& reason);
  const QString& path() const { return path_; }
  const QString& reason() const { return reason_; }

 private:
  QString path_;
  QString reason_;
};

// "帳簿修復前_20071201_093005.csv"
QString RepairBackupFileName(const QDateTime& when);

// Writes the plan as CSV (UTF-8 with a byte-order mark, so that Excel reads
// it): one line per row with 区分 (変更 or 追加), the patient id, the month as
// yyyy-mm-dd, the four amounts before (empty for NULL or an added row) and
// after.  Throws RepairBackupError; a file is complete or not there.
void WriteRepairBackup(const QString& path, const LedgerRepairPlan& plan);

// The repair's one entry in the change history: the backup file, how many
// balance rows it changed and added, and each of them with its amounts
// before and after.
QString RepairHistoryNote(const QString& backupPath, const LedgerRepairPlan& plan);

struct LedgerRepairResult {
  QString backupPath;  // empty when there was nothing to repair
  LedgerRepairPlan repaired;
  std::vector<LedgerBreak> remaining;  // the check after the repair
};

// Plans the repair inside its transaction, leaving the rows of closed
// billing months as they are (the check after it still names their
// breaks), writes the backup into
// `backupFolder`, named with `now`, and writes the rows; then checks the
// ledger again.  Nothing to repair: no file, nothing written.  Throws
// RepairBackupError (nothing written) or DbError (everything rolled back,
// the backup file stays).  `progress` follows the plan (patients), the
// writes (rows) and the check after them (patients); a cancel until the
// commit throws WorkCancelled: everything is rolled back and the backup file
// removed.  The check after the commit is not cancelled.
LedgerRepairResult RepairLedger(Db& db, const QString& backupFolder,
                                const QDateTime& now = QDateTime::currentDateTime());
LedgerRepairResult RepairLedger(Db& db, const QString& backupFolder, Progress& progress,
                                const QDateTime& now = QDateTime::currentDateTime());
