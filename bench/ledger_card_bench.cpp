// The patient's ledger card on a database of 5,000 patients with 120 months
// each (two seikyu rows, one nyukin row and one zandaka row a month): opening
// the card against the bare fetch of the same rows by the fewest plain
// statements.

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/database.h"
#include "grid/list_grid.h"
#include "platform/platform.h"
#include "scratch_database.h"
#include "screens/ledger_card/ledger_card_window.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 120;
constexpr int kRuns = 7;
const char kFirstMonth[] = "2014-01-01";

// Message boxes would wait for a person: count them instead.

void fillDatabase(const ScratchDatabase& scratch) {
  scratch.runSql(QString(R"(
INSERT INTO PROVIDER VALUES ('P1', 'ひだまり訪問介護');
INSERT INTO PROVIDER VALUES ('P2', 'さくらデイサービス');
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE d DATE;
DECLARE k NUMERIC(18,4);
DECLARE s INTEGER = 0;
DECLARE n INTEGER = 0;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'), '山田', '太郎' || :i, 'やまだ',
      'たろう' || :i, DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    m = 0; k = 0;
    WHILE (m < %2) DO BEGIN
      d = DATEADD(:m MONTH TO DATE '%3');
      INSERT INTO SEIKYU VALUES (:s, :i, :d, DATEADD(-1 MONTH TO :d), 1, 'P1', 8000, '提供分');
      INSERT INTO SEIKYU VALUES (:s + 1, :i, :d, DATEADD(-1 MONTH TO :d), 2, 'P2', 2000, '自費分');
      INSERT INTO NYUKIN VALUES (:n, :i, :d, :d + 20, NULL, 9000, '');
      INSERT INTO ZANDAKA VALUES (:d, :i, :k, 10000, 9000, :k + 1000);
      s = s + 2; n = n + 1;
      k = k + 1000;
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
                     .arg(kFirstMonth));
}


// The card as the balance list opens it: the window made, the patient read,
// checked and shown (everything short of waiting for the user).
double timeCard(std::int32_t patientId, int* monthRows) {
  QElapsedTimer timer;
  timer.start();
  LedgerCardWindow card;
  card.LoadCard(patientId);
  const double ms = timer.nsecsElapsed() / 1e6;
  *monthRows = card.list()->maxRows();
  return ms;
}

// The same rows by the fewest plain statements, on a new connection as the
// card opens one, every field read.
double timeBareFetch(const ScratchDatabase& scratch, std::int32_t patientId, int* rowsRead) {
  const QString id = QString::number(patientId);
  const QStringList statements = {
      "SELECT * FROM PATIENT WHERE PATIENT_ID=" + id,
      "SELECT * FROM ZANDAKA WHERE PATIENT_ID=" + id,
      "SELECT S.*, P.PROVIDER_NAME FROM SEIKYU S LEFT JOIN PROVIDER P"
      " ON S.PROVIDER_ID=P.PROVIDER_ID WHERE S.PATIENT_ID=" + id,
      "SELECT * FROM NYUKIN WHERE PATIENT_ID=" + id,
  };
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  int rows = 0;
  for (const QString& sql : statements) {
    QSqlQuery query = db->query(sql);
    rows += ReadEveryValue(query);
  }
  *rowsRead = rows;
  return timer.nsecsElapsed() / 1e6;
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
  PrintFigure("fill_months_per_patient", kMonths);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();

  // Patients spread over the table, each opened once per run, alternating
  // with the bare fetch so both meet the same cache.
  const std::vector<std::int32_t> patients = {1, 1250, 2500, 3750, 5000};
  std::vector<double> cards, fetches;
  int monthRows = 0, fetchedRows = 0;
  timeCard(patients[0], &monthRows);  // warms the program's first-use costs
  for (int run = 0; run < kRuns; ++run) {
    for (std::int32_t patientId : patients) {
      cards.push_back(timeCard(patientId, &monthRows));
      fetches.push_back(timeBareFetch(scratch, patientId, &fetchedRows));
    }
  }
  const double card = Median(cards);
  const double fetch = Median(fetches);
  PrintFigure("card_month_rows", monthRows);
  PrintFigure("bare_fetch_rows", fetchedRows);
  PrintFigure("ledger_card_120_months_ms", card, "ms");
  PrintFigure("bare_fetch_ms", fetch, "ms");
  PrintFigure("ledger_card_to_fetch_ratio", card / fetch);
  PrintFigure("messages_shown", platform.shown);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  return 0;
}
