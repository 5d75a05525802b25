// The billing import on the demo generator's database of 5,000 patients:
// the search of one billing month against fetching the same statement's rows
// alone, the import of every row into a month without later balances
// against inserting the same rows with one prepared statement per table, and
// a re-import of a month that has 12 later months per patient.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/database.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "scratch_database.h"
#include "screens/billing_import/billing_import_window.h"
#include "ledger/billing_import/billed_amount_query.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kSearchRuns = 5;
// The generator bills the 14 months up to this day's month.
const QDate kToday(2024, 3, 15);
const QDate kLastMonth(2024, 3, 1);   // nothing after it
const QDate kFirstMonth(2023, 2, 1);  // 13 billed months after it

// Questions are answered Yes, messages counted.

void runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ISC_USER", "SYSDBA");
  env.insert("ISC_PASSWORD", LocalServerPassword());
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) {
    std::fprintf(stderr, "%s failed\n", qPrintable(program));
    std::exit(1);
  }
}

// The generator's SQL, loaded as scripts/demo-database.sh loads it.
void fillDemoData(const ScratchDatabase& scratch) {
  QTemporaryFile sql(QDir::tempPath() + "/import-bench-XXXXXX.sql");
  if (!sql.open()) std::exit(1);
  QProcess generator;
  generator.setStandardOutputFile(sql.fileName());
  generator.start("/usr/bin/python3",
                  {HOSEIKYU_SOURCE_DIR "/tools/make_demo_db.py", "--patients",
                   QString::number(kPatients), "--today", kToday.toString("yyyy-MM-dd")});
  if (!generator.waitForFinished(-1) || generator.exitCode() != 0) std::exit(1);
  runTool("gfix", {"-write", "async", scratch.connectName()});
  runTool("isql-fb", {"-b", "-q", "-ch", "UTF8", "-i", sql.fileName(), scratch.connectName()});
  runTool("gfix", {"-write", "sync", scratch.connectName()});
}



// The search's statement on a new connection, every field of every row read.
double timeBareFetch(const ScratchDatabase& scratch, const QDate& month, int* rows) {
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  QSqlQuery query = BilledAmountQuery(*db, month);
  *rows = ReadEveryValue(query);
  return MsSince(timer);
}

double timeImport(BillingImportWindow& screen, const QDate& month, int* imported) {
  screen.monthField()->setText(EraMonthText(month));
  screen.SearchMonth();
  QElapsedTimer timer;
  timer.start();
  *imported = screen.ImportRows();  // nothing ticked: every row, after Yes
  return MsSince(timer);
}

// The month's seikyu and zandaka rows as the import stored them, taken out
// and inserted with one prepared statement per table in one transaction
// into tables of the same columns and indexes that have no triggers.
double timeBareInserts(const ScratchDatabase& scratch, const QDate& month, int* rowCount) {
  std::unique_ptr<Db> db = scratch.open();
  QList<QVariantList> seikyu;
  QList<QVariantList> zandaka;
  const auto readAll = [&](const QString& sql, QList<QVariantList>& into) {
    QSqlQuery query = db->query(sql);
    while (query.next()) {
      QVariantList values;
      for (int i = 0; i < query.record().count(); ++i) values << query.value(i);
      into << values;
    }
    CheckQuery(query);
  };
  readAll("SELECT seikyu_id, patient_id, claim_date, target_date, claim_type, provider_id,"
          " CAST(kingaku AS VARCHAR(40)), remarks FROM seikyu WHERE claim_date=" + SqlDate(month) +
          " ORDER BY seikyu_id", seikyu);
  readAll("SELECT claim_date, patient_id, CAST(zenzan AS VARCHAR(40)), CAST(seikyu AS VARCHAR(40)),"
          " CAST(nyukin AS VARCHAR(40)), CAST(kurikoshi AS VARCHAR(40)) FROM zandaka"
          " WHERE claim_date=" + SqlDate(month), zandaka);
  db->exec("DELETE FROM seikyu WHERE claim_date=" + SqlDate(month));
  db->exec("DELETE FROM zandaka WHERE claim_date=" + SqlDate(month));
  *rowCount = seikyu.size() + zandaka.size();
  scratch.runSql(
      "CREATE TABLE BARE_SEIKYU (SEIKYU_ID INTEGER NOT NULL PRIMARY KEY, PATIENT_ID INTEGER NOT NULL,"
      " CLAIM_DATE DATE NOT NULL, TARGET_DATE DATE, CLAIM_TYPE INTEGER, PROVIDER_ID VARCHAR(20),"
      " KINGAKU NUMERIC(18,4), REMARKS VARCHAR(200));\n"
      "CREATE DESCENDING INDEX IX_BARE_SEIKYU_ID_DESC ON BARE_SEIKYU (SEIKYU_ID);\n"
      "CREATE INDEX IX_BARE_SEIKYU_PATIENT_CLAIM ON BARE_SEIKYU (PATIENT_ID, CLAIM_DATE);\n"
      "CREATE TABLE BARE_ZANDAKA (CLAIM_DATE DATE NOT NULL, PATIENT_ID INTEGER NOT NULL,"
      " ZENZAN NUMERIC(18,4), SEIKYU NUMERIC(18,4), NYUKIN NUMERIC(18,4), KURIKOSHI NUMERIC(18,4),"
      " PRIMARY KEY (PATIENT_ID, CLAIM_DATE));\n"
      "CREATE DESCENDING INDEX IX_BARE_ZANDAKA_DESC ON BARE_ZANDAKA (PATIENT_ID, CLAIM_DATE);\n"
      "COMMIT;\n");

  QElapsedTimer timer;
  timer.start();
  Transaction transaction(*db);
  const auto insertAll = [&](const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery insert(db->connection());
    if (!insert.prepare(sql)) CheckQuery(insert);
    for (const QVariantList& row : rows) {
      for (int i = 0; i < row.size(); ++i) insert.bindValue(i, row[i]);
      if (!insert.exec()) CheckQuery(insert);
    }
  };
  insertAll("INSERT INTO bare_seikyu (seikyu_id, patient_id, claim_date, target_date, claim_type,"
            " provider_id, kingaku, remarks) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", seikyu);
  insertAll("INSERT INTO bare_zandaka (claim_date, patient_id, zenzan, seikyu, nyukin, kurikoshi)"
            " VALUES (?, ?, ?, ?, ?, ?)", zandaka);
  transaction.commit();
  return MsSince(timer);
}

// Twelve balance rows after the month for every patient that has one in it.
void addLaterMonths(const ScratchDatabase& scratch, const QDate& month) {
  std::unique_ptr<Db> db = scratch.open();
  db->exec("EXECUTE BLOCK AS DECLARE p INTEGER; DECLARE m INTEGER; BEGIN"
           " FOR SELECT patient_id FROM zandaka WHERE claim_date=" + SqlDate(month) +
           " INTO p DO BEGIN m = 1;"
           " WHILE (m <= 12) DO BEGIN"
           " INSERT INTO zandaka VALUES (DATEADD(:m MONTH TO DATE '" +
           month.toString("yyyy-MM-dd") + "'), :p, 0, 1000, 400, 600); m = m + 1; END END END");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CountingPlatform platform;
  setPlatform(&platform);

  ScratchDatabase scratch;
  const double fillSeconds = SecondsToRun([&] { fillDemoData(scratch); });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();

  BillingImportWindow screen;
  screen.monthField()->setText(EraMonthText(kLastMonth));
  std::vector<double> searches;
  std::vector<double> fetches;
  int fetchedRows = 0;
  for (int run = 0; run < kSearchRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    screen.searchButton()->click();
    searches.push_back(MsSince(timer));
    fetches.push_back(timeBareFetch(scratch, kLastMonth, &fetchedRows));
  }
  const double search = Median(searches);
  const double fetch = Median(fetches);
  PrintFigure("search_rows", screen.list()->maxRows());
  PrintFigure("bare_fetch_rows", fetchedRows);
  PrintFigure("search_ms", search, "ms");
  PrintFigure("bare_fetch_ms", fetch, "ms");
  PrintFigure("search_to_fetch_ratio", search / fetch);

  int imported = 0;
  const double import = timeImport(screen, kLastMonth, &imported);
  // The same import once more without the change history: the month's rows
  // taken out, the history's triggers off.
  {
    std::unique_ptr<Db> db = scratch.open();
    db->exec("DELETE FROM seikyu WHERE claim_date=" + SqlDate(kLastMonth));
    db->exec("DELETE FROM zandaka WHERE claim_date=" + SqlDate(kLastMonth));
  }
  SetChangeHistory(scratch, false);
  int importedWithoutHistory = 0;
  const double importWithoutHistory = timeImport(screen, kLastMonth, &importedWithoutHistory);
  SetChangeHistory(scratch, true);
  int insertedRows = 0;
  const double inserts = timeBareInserts(scratch, kLastMonth, &insertedRows);
  PrintFigure("import_rows", imported);
  PrintFigure("bare_insert_rows", insertedRows);
  PrintFigure("import_ms", import, "ms");
  PrintFigure("bare_inserts_ms", inserts, "ms");
  PrintFigure("import_to_inserts_ratio", import / inserts);
  PrintFigure("import_without_history_ms", importWithoutHistory, "ms");
  PrintFigure("import_history_overhead_ratio", import / importWithoutHistory);

  {
    std::unique_ptr<Db> db = scratch.open();
    db->exec("DELETE FROM seikyu");
    db->exec("DELETE FROM zandaka");
  }
  int firstImported = 0;
  const double firstImport = timeImport(screen, kFirstMonth, &firstImported);
  addLaterMonths(scratch, kFirstMonth);
  int reimported = 0;
  const double reimport = timeImport(screen, kFirstMonth, &reimported);
  PrintFigure("first_import_rows", firstImported);
  PrintFigure("first_import_ms", firstImport, "ms");
  PrintFigure("reimport_12_later_months_rows", reimported);
  PrintFigure("reimport_12_later_months_ms", reimport, "ms");
  // The re-import's time per row over the first import's, of the same month.
  PrintFigure("reimport_12_later_months_per_row_ratio",
              (reimport / reimported) / (firstImport / firstImported));

  PrintFigure("messages_shown", platform.shown);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  setPlatform(nullptr);
  return 0;
}
