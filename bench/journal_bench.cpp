// The journal export of a year for 5,000 patients, a sale per patient and
// month (care and 自費 as one entry) and a receipt per payment, against a
// bare fetch of the same billed and paid rows: the export reads them (and
// the settings and the patients' names) and builds the entries and the
// CP932 file; then, apart, the whole write with the file on disk and the
// export logged.

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "core/billing_month.h"
#include "core/system.h"
#include "db/database.h"
#include "ledger/journal/journal_export.h"
#include "ledger/journal/journal_file.h"
#include "platform/platform.h"
#include "scratch_database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 12;
constexpr int kRuns = 5;
const QDate kFirstMonth(2026, 1, 1);
const JournalPeriod kYear{kFirstMonth, QDate(2026, 12, 1)};

// Every third payment a debit, every third a transfer; the rest read as cash
// by their remarks.
void storeMeans(const ScratchDatabase& scratch) {
  scratch.runSql(
      "INSERT INTO HOSEIKYU_PAYMENT_MEANS SELECT NYUKIN_ID, CASE MOD(NYUKIN_ID, 3) WHEN 0 THEN 1"
      " ELSE 2 END FROM NYUKIN WHERE MOD(NYUKIN_ID, 3) <> 2;\nCOMMIT;\n");
}

void perPatientAndPayment() {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  JournalSettings settings = DefaultJournalSettings();
  settings.salesPerPatient = true;
  settings.receiptsPerPayment = true;
  settings.patientSubAccounts = true;
  WriteJournalSettings(*db, settings);
}

// The period's billed and paid rows, every value fetched.
int bareFetch(Db& db) {
  const QString within = " WHERE CLAIM_DATE>=" + SqlDate(kYear.first) + " AND CLAIM_DATE<" +
                         SqlDate(AddMonths(kYear.last, 1));
  QSqlQuery billed = db.query(
      "SELECT PATIENT_ID, CLAIM_DATE, TARGET_DATE, CLAIM_TYPE, KINGAKU FROM SEIKYU" + within);
  int rows = ReadEveryValue(billed);
  QSqlQuery paid = db.query(
      "SELECT NYUKIN_ID, PATIENT_ID, CLAIM_DATE, NYUKIN_DATE, KINGAKU, REMARKS FROM NYUKIN" + within);
  rows += ReadEveryValue(paid);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  KeepFreedMemoryForReuse();  // as the program does at start
  CountingPlatform platform;
  setPlatform(&platform);

  ScratchDatabase scratch;
  const double fillSeconds = SecondsToRun([&] {
    FillMonthsOfLedger(scratch, kPatients, kMonths, kFirstMonth);
    storeMeans(scratch);
  });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_months", kMonths);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();
  perPatientAndPayment();

  QTemporaryDir folder;
  const QString path = folder.filePath("journal.csv");
  std::vector<double> exportTimes, fetchTimes, writeTimes;
  int entries = 0, lines = 0, bareRows = 0;
  qint64 bytes = 0;
  // Alternating, each on a new connection.
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    PreparedJournal prepared;
    {
      std::unique_ptr<Db> db = OpenWorkDatabase();
      prepared = PrepareJournal(*db, kYear, JournalProduct::Yayoi);
    }
    exportTimes.push_back(MsSince(timer));
    WriteJournalExport(path, prepared);
    writeTimes.push_back(MsSince(timer));
    entries = prepared.journal.entries.size();
    bytes = prepared.bytes.size();
    lines = prepared.bytes.count('\n');
    timer.start();
    {
      std::unique_ptr<Db> db = scratch.open();
      bareRows = bareFetch(*db);
    }
    fetchTimes.push_back(MsSince(timer));
  }
  const double exportMs = Median(exportTimes);
  const double fetchMs = Median(fetchTimes);
  PrintFigure("journal_entries", entries);
  PrintFigure("journal_lines", lines);
  PrintFigure("journal_file_kib", bytes / 1024.0);
  PrintFigure("bare_fetch_rows", bareRows);
  PrintFigure("journal_year_5000_ms", exportMs, "ms");
  PrintFigure("bare_fetch_ms", fetchMs, "ms");
  PrintFigure("journal_to_fetch_ratio", exportMs / fetchMs);
  PrintFigure("journal_written_and_logged_ms", Median(writeTimes), "ms");

  // Where the export's time goes, one run of each step.
  {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    const JournalSettings settings = ReadJournalSettings(*db);
    QElapsedTimer timer;
    timer.start();
    const JournalSource source = ReadJournalSource(*db, kYear, settings);
    PrintFigure("step_read_ms", MsSince(timer), "ms");
    timer.start();
    const Journal journal = BuildJournal(source, settings);
    PrintFigure("step_build_ms", MsSince(timer), "ms");
    timer.start();
    const QStringList lines = JournalFileLines(journal, settings.product);
    PrintFigure("step_lines_ms", MsSince(timer), "ms");
    timer.start();
    JournalFileBytes(journal, settings.product);
    PrintFigure("step_lines_and_cp932_ms", MsSince(timer), "ms");
  }
  PrintFigure("peak_memory", PeakMemoryMiB(), "MiB");
  return 0;
}
