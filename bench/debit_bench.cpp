// The debit import on a database of 5,000 patients with a year of balances
// each: the preview of a 5,000-record result file against the balances and
// payments it shows read by one plain statement, and the import of its
// debited rows against writing the same payment rows with one prepared
// statement.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/database.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "scratch_database.h"
#include "ledger/debit_import/debit_preview.h"
#include "screens/debit_import/debit_import_window.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kRuns = 5;
// Last month's debit, so that the screen takes the file's date (without a
// year) for the right one; a year of balances up to this month.
const QDate kToday = QDate::currentDate();
const QDate kDebitDate = MonthStart(kToday).addMonths(-1).addDays(26);
const QDate kBillingMonth(kDebitDate.year(), kDebitDate.month(), 1);
const QDate kFirstMonth = kBillingMonth.addMonths(-10);  // 12 months up to next month

// Questions are answered Yes, messages counted.

// Patients with codes 000001 ..., a year of billed amounts and balances,
// and a payment of the billing month for every tenth patient.
void fillDatabase(const ScratchDatabase& scratch) {
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE k NUMERIC(18,4);
DECLARE s INTEGER = 0;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'),
      SUBSTRING('山田田中鈴木佐藤高橋' FROM MOD(:i, 5) * 2 + 1 FOR 2), '太郎' || :i,
      SUBSTRING('やまだたなかすずきさとうたかはし' FROM MOD(:i, 5) * 3 + 1 FOR 3),
      'たろう' || :i, DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    m = 0; k = 0;
    WHILE (m < 12) DO BEGIN
      INSERT INTO SEIKYU VALUES (:s, :i, DATEADD(:m MONTH TO DATE '%2'),
        DATEADD(:m - 1 MONTH TO DATE '%2'), 1, 'P1', 8000, '');
      INSERT INTO ZANDAKA VALUES (DATEADD(:m MONTH TO DATE '%2'), :i, :k, 8000, 0, :k + 8000);
      s = s + 1;
      k = k + 8000;
      m = m + 1;
    END
    IF (MOD(:i, 10) = 0) THEN
      INSERT INTO NYUKIN VALUES (:i, :i, DATE '%3', DATE '%3', NULL, 5000, '');
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kPatients)
                     .arg(kFirstMonth.toString("yyyy-MM-dd"))
                     .arg(kBillingMonth.toString("yyyy-MM-dd")));
}

QByteArray field(const QByteArray& value, int width, char pad, bool right) {
  return right ? value.rightJustified(width, pad, true) : value.leftJustified(width, pad, true);
}

// One record per patient, every twentieth not debited (資金不足).
QByteArray resultFile() {
  const QByteArray crlf = "\r\n";
  QByteArray file = "191" + QByteArray("0") + "0001234567" + field("HORONEA KAIGO", 40, ' ', false) +
                    kDebitDate.toString("MMdd").toLatin1() + "0009" + field("", 15, ' ', false) +
                    "123" + field("", 15, ' ', false) + field("", 25, ' ', false) + crlf;
  qint64 total = 0, debited = 0;
  int debitedCount = 0;
  for (int i = 1; i <= kPatients; ++i) {
    const qint64 amount = 8000 + i % 7 * 100;
    const char result = i % 20 == 0 ? '1' : '0';
    total += amount;
    if (result == '0') {
      debited += amount;
      ++debitedCount;
    }
    file += "2" + QByteArray("0005") + field("", 15, ' ', false) + "001" + field("", 15, ' ', false) +
            "    " + "1" + "7654321" + field("YAMADA TARO", 30, ' ', false) +
            field(QByteArray::number(amount), 10, '0', true) + "0" +
            field(QByteArray::number(i), 20, '0', true) + result + QByteArray(8, ' ') + crlf;
  }
  const auto n = [](qint64 v, int w) { return field(QByteArray::number(v), w, '0', true); };
  file += "8" + n(kPatients, 6) + n(total, 12) + n(debitedCount, 6) + n(debited, 12) +
          n(kPatients - debitedCount, 6) + n(total - debited, 12) + QByteArray(65, ' ') + crlf;
  file += "9" + QByteArray(119, ' ') + crlf;
  return file;
}



// The balances and payments the preview shows, read by its statement on a
// new connection as the preview opens one, every field read.
double timeBareFetch(const ScratchDatabase& scratch, int* rows) {
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  QSqlQuery query = DebitLedgerSnapshot::Query(*db, kBillingMonth, kDebitDate);
  *rows = ReadEveryValue(query);
  return MsSince(timer);
}

// The payment rows the import stored, taken out and inserted again with one
// prepared statement in one transaction.
double timeBareInserts(const ScratchDatabase& scratch, int* rowCount) {
  std::unique_ptr<Db> db = scratch.open();
  QList<QVariantList> payments;
  QSqlQuery query = db->query(
      "SELECT nyukin_id, patient_id, claim_date, nyukin_date, provider_id,"
      " CAST(kingaku AS VARCHAR(40)), remarks FROM nyukin WHERE remarks='" + kDebitRemarks +
      "' ORDER BY nyukin_id");
  while (query.next()) {
    QVariantList values;
    for (int i = 0; i < 7; ++i) values << query.value(i);
    payments << values;
  }
  CheckQuery(query);
  db->exec("DELETE FROM nyukin WHERE remarks='" + kDebitRemarks + "'");
  *rowCount = payments.size();

  QElapsedTimer timer;
  timer.start();
  Transaction transaction(*db);
  QSqlQuery insert(db->connection());
  if (!insert.prepare("INSERT INTO nyukin (nyukin_id, patient_id, claim_date, nyukin_date,"
                      " provider_id, kingaku, remarks) VALUES (?, ?, ?, ?, ?, ?, ?)"))
    CheckQuery(insert);
  for (const QVariantList& row : std::as_const(payments)) {
    for (int i = 0; i < row.size(); ++i) insert.bindValue(i, row[i]);
    if (!insert.exec()) CheckQuery(insert);
  }
  transaction.commit();
  return MsSince(timer);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CountingPlatform platform;
  setPlatform(&platform);

  ScratchDatabase scratch;
  const double fillSeconds = SecondsToRun([&] { fillDatabase(scratch); });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();

  QTemporaryDir folder;
  const QString path = folder.filePath("kekka.txt");
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(resultFile()) < 0) return 1;
  out.close();

  DebitImportWindow screen;
  screen.monthField()->setText(EraMonthText(kBillingMonth));
  std::vector<double> previews;
  std::vector<double> fetches;
  int fetchedRows = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    screen.OpenResultFile(path);  // reads the file, the ledger, fills the list
    if (screen.debitDateField()->text() != kDebitDate.toString("yyyy/MM/dd")) {
      screen.debitDateField()->setText(kDebitDate.toString("yyyy/MM/dd"));
      screen.RefreshPreview();
    }
    previews.push_back(MsSince(timer));
    fetches.push_back(timeBareFetch(scratch, &fetchedRows));
  }
  const double preview = Median(previews);
  const double fetch = Median(fetches);
  PrintFigure("debit_preview_rows", screen.list()->maxRows());
  PrintFigure("bare_fetch_rows", fetchedRows);
  PrintFigure("debit_preview_ms", preview, "ms");
  PrintFigure("bare_fetch_ms", fetch, "ms");
  PrintFigure("debit_preview_to_fetch_ratio", preview / fetch);

  QElapsedTimer timer;
  timer.start();
  const int imported = screen.ImportTickedRows();
  const double import = MsSince(timer);
  int insertedRows = 0;
  const double inserts = timeBareInserts(scratch, &insertedRows);
  PrintFigure("debit_import_rows", imported);
  PrintFigure("bare_insert_rows", insertedRows);
  PrintFigure("debit_import_ms", import, "ms");
  PrintFigure("bare_inserts_ms", inserts, "ms");
  PrintFigure("debit_to_inserts_ratio", import / inserts);

  PrintFigure("messages_shown", platform.shown);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  setPlatform(nullptr);
  return 0;
}
