// The debit request on a database of 5,000 patients with a year of balances
// each, every patient with an account and last month's request logged: the
// month's request (rows, left-out patients, the file's bytes) against a bare
// fetch of the same rows by the same statement; and the CSV import of 5,000
// accounts against inserting the same rows with one prepared statement.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/database.h"
#include "ledger/accounts/account_csv.h"
#include "ledger/debit_request/debit_request.h"
#include "ledger/debit_request/debit_request_file.h"
#include "ledger/debit_request/debit_request_log.h"
#include "ledger/debit_request/debit_settings.h"
#include "scratch_database.h"

namespace {

// Patient i gets code and account number from i, zero-padded to 6 and 7 digits, so this count has
// to stay below 1,000,000 for the codes to remain distinct.
constexpr int kPatients = 5000;
constexpr int kRuns = 5;
// The fill writes October 2026 as literal dates for last month's request, so moving this month
// means changing those literals too. The year of bills starts at kFirstMonth, 2025-12-01, and its
// twelfth month is this one.
const QDate kMonth(2026, 11, 1);
const QDate kFirstMonth = kMonth.addMonths(-11);
const QDate kDebitDate(2026, 11, 27);

// Patients 000001 ..., a year of bills and balances, an account each, and
// October's request for every patient; every twentieth owes nothing.
void fillDatabase(const ScratchDatabase& scratch) {
  // Each month is first stored as paid in full, and the closing UPDATE then turns only kMonth into
  // an unpaid one: 8000 is carried over, or 0 for the 250 patients whose id divides by 20. Every
  // seventh patient's logged account number is one higher than the account on file (patient 7 is
  // logged with 0000008 but has 0000007), so the request also meets accounts that differ from last
  // month's.
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE k NUMERIC(18,4);
DECLARE s INTEGER = 0;
DECLARE b NUMERIC(18,4);
BEGIN
  INSERT INTO HOSEIKYU_DEBIT_REQUEST VALUES (1, DATE '2026-10-01', DATE '2026-10-27', 'october.txt',
    CURRENT_TIMESTAMP, %1, 0);
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'), '山田', '太郎' || :i, 'やまだ',
      'たろう', DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    m = 0; k = 0;
    b = IIF(MOD(:i, 20) = 0, 0, 8000);
    WHILE (m < 12) DO BEGIN
      INSERT INTO SEIKYU VALUES (:s, :i, DATEADD(:m MONTH TO DATE '%2'),
        DATEADD(:m - 1 MONTH TO DATE '%2'), 1, 'P1', :b, '');
      INSERT INTO ZANDAKA VALUES (DATEADD(:m MONTH TO DATE '%2'), :i, 0, :b, :b, 0);
      s = s + 1;
      m = m + 1;
    END
    INSERT INTO HOSEIKYU_ACCOUNT VALUES (:i, 1, '0005', '001', '1', LPAD(:i, 7, '0'),
      'ﾔﾏﾀﾞ ﾀﾛｳ', NULL, 0, NULL, CURRENT_TIMESTAMP);
    INSERT INTO HOSEIKYU_ACCOUNT_HISTORY VALUES (:i, 1, '0005', '001', '1', LPAD(:i, 7, '0'),
      'ﾔﾏﾀﾞ ﾀﾛｳ', NULL, 0, NULL, CURRENT_TIMESTAMP);
    INSERT INTO HOSEIKYU_DEBIT_REQUEST_ROW VALUES (1, :i, :i, '0005', '001', '1',
      LPAD(IIF(MOD(:i, 7) = 0, :i + 1, :i), 7, '0'), 'ﾔﾏﾀﾞ ﾀﾛｳ', LPAD(:i, 6, '0'), 8000, '1');
    i = i + 1;
  END
  UPDATE ZANDAKA SET NYUKIN = 0, KURIKOSHI = SEIKYU WHERE CLAIM_DATE = DATE '%3';
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kPatients)
                     .arg(kFirstMonth.toString("yyyy-MM-dd"))
                     .arg(kMonth.toString("yyyy-MM-dd")));
}

// Used twice: timeRequest passes these to DebitRequestBytes directly, while main stores them in
// the database before WriteDebitRequest, which is given no settings as an argument.
DebitSettings benchSettings() {
  DebitSettings s;
  s.consignorCode = "0001234567";
  s.consignorName = "ﾎﾛﾈ";
  s.bankCode = "0005";
  s.branchCode = "001";
  s.accountNumber = "7654321";
  return s;
}

// The request as the tab and the command build it, on a new connection.
double timeRequest(const ScratchDatabase& scratch, int* rows, qsizetype* bytes) {
  // The clock starts before the connection is opened, here and in timeBareFetch, so both sides of
  // the ratio carry the same connection cost.
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  // The row count returned adds the left-out patients to the requested ones, because building the
  // request has to deal with both.
  const DebitRequest request = BuildDebitRequest(*db, kMonth, kDebitDate, DebitAmountBasis::Balance);
  *bytes = DebitRequestBytes(request, benchSettings()).size();
  *rows = static_cast<int>(request.rows.size() + request.leftOut.size());
  return MsSince(timer);
}

// The baseline runs the statement with the same month and debit date, in that order, but builds no
// request and no file bytes.
double timeBareFetch(const ScratchDatabase& scratch, int* rows) {
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  QSqlQuery query = db->query(DebitRequestStatement(), {kMonth, kDebitDate});
  *rows = ReadEveryValue(query);
  return MsSince(timer);
}

// The branch code is 100 + run, so each run's file differs from the one before. The first data
// line of run 0 is 000001,0009,100,1,0000001, then the holder name and two empty fields. The field
// order has to follow kAccountCsvHeader.
QByteArray accountsCsv(int run) {
  QString text = kAccountCsvHeader + "\r\n";
  for (int i = 1; i <= kPatients; ++i)
    text += QString("%1,0009,%2,1,%3,ﾔﾏﾀﾞ ﾀﾛｳ,,\r\n")
                .arg(i, 6, 10, QChar('0'))
                .arg(100 + run)
                .arg(i, 7, 10, QChar('0'));
  return text.toUtf8();
}

// Run before the clock starts in both account timings, so that each adds 5,000 accounts to empty
// tables instead of meeting those left by the fill or by the previous run.
void clearAccounts(const ScratchDatabase& scratch) {
  std::unique_ptr<Db> db = scratch.open();
  db->exec("DELETE FROM HOSEIKYU_ACCOUNT");
  db->exec("DELETE FROM HOSEIKYU_ACCOUNT_HISTORY");
}

// Building the CSV text is kept out of the time. The import is handed only the bytes, so main must
// have called useForProgram on the scratch database first.
double timeCsvImport(const ScratchDatabase& scratch, int run) {
  clearAccounts(scratch);
  const QByteArray csv = accountsCsv(run);
  QElapsedTimer timer;
  timer.start();
  ImportAccountCsv(csv);
  return MsSince(timer);
}

// The same accounts inserted as they stand, one prepared statement in one
// transaction.
double timeBareInserts(const ScratchDatabase& scratch, int run) {
  // Unlike the fetch timing, the connection is opened before the clock starts; what counts is the
  // transaction, the prepare, the inserts and the commit.
  clearAccounts(scratch);
  std::unique_ptr<Db> db = scratch.open();
  QElapsedTimer timer;
  timer.start();
  Transaction transaction(*db);
  QSqlQuery insert(db->connection());
  // Eleven columns but nine placeholders: the version is always 1 and the time comes from the
  // server. The bind positions below therefore count placeholders, not columns.
  if (!insert.prepare("INSERT INTO HOSEIKYU_ACCOUNT (PATIENT_ID, VERSION_NO, BANK_CODE, BRANCH_CODE,"
                      " ACCOUNT_TYPE, ACCOUNT_NUMBER, HOLDER_NAME, CUSTOMER_NUMBER, STOPPED,"
                      " STOP_REASON, CHANGED_AT) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)"))
    CheckQuery(insert);
  for (int i = 1; i <= kPatients; ++i) {
    // Restarts at 0 for each row; the binds must stay in the order of the question marks.
    int k = 0;
    insert.bindValue(k++, i);
    insert.bindValue(k++, QString("0009"));
    insert.bindValue(k++, QString::number(100 + run));
    insert.bindValue(k++, QString("1"));
    insert.bindValue(k++, QString("%1").arg(i, 7, 10, QChar('0')));
    insert.bindValue(k++, QString("ﾔﾏﾀﾞ ﾀﾛｳ"));
    insert.bindValue(k++, QString());
    insert.bindValue(k++, 0);
    insert.bindValue(k++, QString());
    if (!insert.exec()) CheckQuery(insert);
  }
  // Inside the timed part, since making the rows permanent is part of the cost.
  transaction.commit();
  return MsSince(timer);
}

}  // namespace

// The order of the parts matters: the request needs the accounts written by the fill, and the CSV
// runs at the end delete them. No widgets are used, so a QCoreApplication is enough.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ScratchDatabase scratch;
  const double fillSeconds = SecondsToRun([&] { fillDatabase(scratch); });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();

  std::vector<double> requests, fetches;
  int requestRows = 0, fetchedRows = 0;
  qsizetype bytes = 0;
  // Request and fetch take turns within each run, so a slow spell of the machine tends to touch
  // both, and the medians drop single outliers.
  for (int run = 0; run < kRuns; ++run) {
    requests.push_back(timeRequest(scratch, &requestRows, &bytes));
    fetches.push_back(timeBareFetch(scratch, &fetchedRows));
  }
  const double request = Median(requests);
  const double fetch = Median(fetches);
  PrintFigure("debit_request_rows", requestRows);
  PrintFigure("debit_request_file_bytes", bytes);
  PrintFigure("bare_fetch_rows", fetchedRows);
  PrintFigure("debit_request_ms", request, "ms");
  PrintFigure("bare_fetch_ms", fetch, "ms");
  PrintFigure("debit_request_to_fetch_ratio", request / fetch);
  // Printed beside the ratio for the reader only; nothing compares the two, and the exit code does
  // not depend on them.
  PrintFigure("debit_request_to_fetch_goal", 1.5);

  // The whole write as 作成 and --debit-request do it: read, file, log.
  {
    // Storing the settings and making the folder happen before the clock starts. This part is
    // timed once, not as a median, and the folder with its file is removed at the end of the
    // block.
    std::unique_ptr<Db> db = scratch.open();
    WriteDebitSettings(*db, benchSettings());
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    WriteDebitRequest(folder.filePath("irai.txt"), kMonth, kDebitDate);
    PrintFigure("debit_request_written_and_logged_ms", MsSince(timer), "ms");
  }

  std::vector<double> imports, inserts;
  // Three runs instead of kRuns, giving branch codes 100, 101 and 102.
  for (int run = 0; run < 3; ++run) {
    imports.push_back(timeCsvImport(scratch, run));
    inserts.push_back(timeBareInserts(scratch, run));
  }
  const double import = Median(imports);
  const double insert = Median(inserts);
  PrintFigure("accounts_csv_rows", kPatients);
  PrintFigure("accounts_csv_import_ms", import, "ms");
  PrintFigure("bare_inserts_ms", insert, "ms");
  PrintFigure("accounts_csv_to_inserts_ratio", import / insert);
  PrintFigure("accounts_csv_to_inserts_goal", 3.0);
  return 0;
}
