// What each payment paid for, for the whole ledger: the allocation of 5,000
// patients with 60 months each (two billed rows, a payment and a balance row
// a month) beside a bare scan of the same seikyu and nyukin rows (every
// value of every row fetched by one plain statement per table).  Medians of
// three runs that alternate the two.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <vector>

#include "bench_support.h"
#include "db/database.h"
#include "ledger/allocation/allocation.h"
#include "scratch_database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 60;
constexpr int kRuns = 3;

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ScratchDatabase scratch;
  const double fillSeconds =
      SecondsToRun([&] { FillMonthsOfLedger(scratch, kPatients, kMonths, QDate(2022, 1, 1)); });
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
  PrintFigure("allocation_to_scan_goal", 1.5);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  return 0;
}
