// What each payment paid for, for the whole ledger: the allocation of 5,000
// patients with 60 months each (two billed rows, a payment and a balance row
// a month) beside a bare scan of the same seikyu and nyukin rows (every
// value of every row fetched by one plain statement per table).  Medians of
// three runs that alternate the two.
//
// Then one patient's statement of the last month on the same ledger (what
// the statements screen reads for この利用者の請求書を発行, the receipt's
// settlements included) beside a bare fetch of that patient's rows: its
// PATIENT row and its seikyu, nyukin and zandaka rows, each by one plain
// statement with the id bound, every value fetched.  Medians of seven runs
// that alternate the two on one open connection.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <vector>

#include "core/billing_month.h"

#include "bench_support.h"
#include "db/database.h"
#include "ledger/allocation/allocation.h"
#include "ledger/statements/statement_run.h"
#include "scratch_database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 60;
constexpr int kRuns = 3;
constexpr int kPatientRuns = 7;
constexpr std::int32_t kOnePatient = kPatients / 2;
const QDate kFirstMonth(2022, 1, 1);

double TimeAllocation(Db& db, long* pieces) {
  QElapsedTimer timer;
  timer.start();
  *pieces = 0;
  Money settled;
  ReadAllocation(db, {}, [&](const AllocationPiece& piece) {
    ++*pieces;
    if (piece.creditKind != CreditKind::None && piece.debtKind != DebtKind::None)
      settled += piece.amount;
  });
  return MsSince(timer);
}

double TimeBareScan(Db& db, long* rows) {
  QElapsedTimer timer;
  timer.start();
  *rows = 0;
  for (const char* sql : {"SELECT patient_id, claim_date, claim_type, kingaku FROM seikyu",
                          "SELECT patient_id, claim_date, nyukin_date, nyukin_id, kingaku FROM nyukin"}) {
    QSqlQuery q = db.query(sql);
    *rows += ReadEveryValue(q);
  }
  return MsSince(timer);
}

double TimeOnePatientStatement(Db& db, int* pages) {
  QElapsedTimer timer;
  timer.start();
  const StatementRequest request{.month = AddMonths(kFirstMonth, kMonths - 1),
                                 .issueDate = QDate(2027, 1, 5),
                                 .patientIds = QList<std::int32_t>{kOnePatient}};
  const StatementSelection selection = ReadAndSelectStatements(db, request);
  *pages = static_cast<int>(selection.statements.size());
  return MsSince(timer);
}

double TimeBarePatientFetch(Db& db, long* rows) {
  QElapsedTimer timer;
  timer.start();
  *rows = 0;
  for (const char* sql :
       {"SELECT * FROM patient WHERE patient_id=?", "SELECT * FROM seikyu WHERE patient_id=?",
        "SELECT * FROM nyukin WHERE patient_id=?", "SELECT * FROM zandaka WHERE patient_id=?"}) {
    QSqlQuery q = db.query(sql, {kOnePatient});
    *rows += ReadEveryValue(q);
  }
  return MsSince(timer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ScratchDatabase scratch;
  const double fillSeconds =
      SecondsToRun([&] { FillMonthsOfLedger(scratch, kPatients, kMonths, kFirstMonth); });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_months", kMonths);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();
  std::unique_ptr<Db> db = scratch.open();

  std::vector<double> allocations, scans;
  long pieces = 0, rows = 0;
  for (int run = 0; run < kRuns; ++run) {
    allocations.push_back(TimeAllocation(*db, &pieces));
    scans.push_back(TimeBareScan(*db, &rows));
  }
  const double allocation = Median(allocations), scan = Median(scans);
  PrintFigure("allocation_pieces", static_cast<double>(pieces));
  PrintFigure("bare_scan_rows", static_cast<double>(rows));
  PrintFigure("allocation_ms", allocation, "ms");
  PrintFigure("bare_scan_ms", scan, "ms");
  PrintFigure("allocation_to_scan_ratio", allocation / scan);
  PrintFigure("allocation_to_scan_goal", 1.2);

  std::vector<double> statements, fetches;
  int pages = 0;
  for (int run = 0; run < kPatientRuns; ++run) {
    statements.push_back(TimeOnePatientStatement(*db, &pages));
    fetches.push_back(TimeBarePatientFetch(*db, &rows));
  }
  const double statement = Median(statements), fetch = Median(fetches);
  PrintFigure("one_patient_statement_pages", pages);
  PrintFigure("bare_patient_fetch_rows", static_cast<double>(rows));
  PrintFigure("one_patient_statement_ms", statement, "ms");
  PrintFigure("bare_patient_fetch_ms", fetch, "ms");
  PrintFigure("one_patient_statement_to_fetch_ratio", statement / fetch);
  PrintFigure("one_patient_statement_to_fetch_goal", 3.0);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  return 0;
}
