// The ledger's consistency check and repair on 5,000 patients with 60 months
// each (a bill, a payment and a balance row per patient and month) and a few
// breaks: the check beside reading the three tables with one plain
// statement each, the repair of the whole ledger beside writing every
// balance row with one plain UPDATE.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/database.h"
#include "ledger/check/ledger_check.h"
#include "ledger/check/ledger_repair.h"
#include "scratch_database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 60;
constexpr int kRuns = 3;
const QDate kFirstMonth(2019, 4, 1);

void fillDatabase(const ScratchDatabase& scratch) {
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE k NUMERIC(18,4);
DECLARE d DATE;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'), '山田', '太郎' || :i, 'やまだ',
      'たろう', DATE '1940-01-01' + MOD(:i, 20000), 1, 1);
    m = 0; k = 0;
    WHILE (m < %2) DO BEGIN
      d = DATEADD(:m MONTH TO DATE '%3');
      INSERT INTO SEIKYU VALUES (:i * 100 + :m, :i, :d, :d, 1, 'P1', 5000 + MOD(:i, 7), '');
      INSERT INTO NYUKIN VALUES (:i * 100 + :m, :i, :d, :d, NULL, 4000, '');
      INSERT INTO ZANDAKA VALUES (:d, :i, :k, 5000 + MOD(:i, 7), 4000, :k + 1000 + MOD(:i, 7));
      k = k + 1000 + MOD(:i, 7);
      m = m + 1;
    END
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kPatients)
                     .arg(kMonths)
                     .arg(kFirstMonth.toString("yyyy-MM-dd")));
}

// A few breaks of each kind, spread over the ledger.
void breakSome(Db& db) {
  db.exec("UPDATE zandaka SET seikyu = seikyu + 1 WHERE patient_id IN (17, 2311) AND claim_date = '2021/05/01'");
  db.exec("UPDATE zandaka SET nyukin = 0 WHERE patient_id IN (90, 4999) AND claim_date = '2023/01/01'");
  db.exec("UPDATE zandaka SET zenzan = 0 WHERE patient_id IN (1200, 3000) AND claim_date = '2020/02/01'");
  db.exec("UPDATE zandaka SET kurikoshi = NULL WHERE patient_id = 45 AND claim_date = '2022/08/01'");
  db.exec("DELETE FROM zandaka WHERE patient_id IN (777, 4321) AND claim_date = '2021/11/01'");
}



// Each table read by one plain statement, every field of every row fetched.
double timeBareScan(Db& db, long* rows) {
  QElapsedTimer timer;
  timer.start();
  *rows = 0;
  for (const char* sql : {"SELECT patient_id, claim_date, kingaku FROM seikyu",
                          "SELECT patient_id, claim_date, kingaku FROM nyukin",
                          "SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"}) {
    QSqlQuery q = db.query(sql);
    *rows += ReadEveryValue(q);
  }
  return MsSince(timer);
}

// Each table read on the server alone, nothing fetched but a count.
double timeServerScan(Db& db) {
  QElapsedTimer timer;
  timer.start();
  for (const char* sql : {"SELECT COUNT(*), MAX(kingaku) FROM seikyu",
                          "SELECT COUNT(*), MAX(kingaku) FROM nyukin",
                          "SELECT COUNT(*), MAX(kurikoshi) FROM zandaka"}) {
    QSqlQuery q = db.query(sql);
    while (q.next()) q.value(0);
    CheckQuery(q);
  }
  return MsSince(timer);
}

// Every balance row written by one UPDATE, committed.
double timeBareUpdate(Db& db) {
  QElapsedTimer timer;
  timer.start();
  Transaction transaction(db);
  db.exec("UPDATE zandaka SET zenzan = zenzan, seikyu = seikyu, nyukin = nyukin,"
          " kurikoshi = kurikoshi");
  transaction.commit();
  return MsSince(timer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ScratchDatabase scratch;
  const double fillSeconds = SecondsToRun([&] { fillDatabase(scratch); });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_rows_per_table", kPatients * kMonths);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();
  std::unique_ptr<Db> db = scratch.open();
  breakSome(*db);

  std::vector<double> checks, scans, serverScans;
  std::size_t breaks = 0;
  long scannedRows = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    breaks = FindLedgerBreaks(*db).size();
    checks.push_back(MsSince(timer));
    scans.push_back(timeBareScan(*db, &scannedRows));
    serverScans.push_back(timeServerScan(*db));
  }
  const double check = Median(checks), scan = Median(scans);
  PrintFigure("breaks_found", static_cast<double>(breaks));
  PrintFigure("bare_scan_rows", static_cast<double>(scannedRows));
  PrintFigure("check_ms", check, "ms");
  PrintFigure("bare_scan_ms", scan, "ms");
  PrintFigure("check_to_scan_ratio", check / scan);
  PrintFigure("bare_server_scan_ms", Median(serverScans), "ms");

  QTemporaryDir backups;
  QElapsedTimer timer;
  timer.start();
  const LedgerRepairResult result = RepairLedger(*db, backups.path());
  const double repair = MsSince(timer);
  // After the repair: the plain UPDATE leaves a back version of every row,
  // which Firebird collects during the next read of the table, and the
  // repair would pay for that.
  const double update = timeBareUpdate(*db);
  PrintFigure("repaired_rows", result.repaired.rowCount());
  PrintFigure("breaks_left", static_cast<double>(result.remaining.size()));
  PrintFigure("repair_all_ms", repair, "ms");
  PrintFigure("bare_update_ms", update, "ms");
  PrintFigure("repair_to_update_ratio", repair / update);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  return 0;
}
