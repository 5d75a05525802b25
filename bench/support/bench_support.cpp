/*
 * Fills scratch databases, measures time and memory, and supplies the bare baselines that the
 * benchmarks compare the program with. A benchmark first has a ledger made on the server by one
 * script, then times its work and reduces the repeated runs to a median. The query reader and the
 * PDF loop do the least work that still touches the same data, and their cost is what a ratio is
 * taken against. The platform class answers message boxes at once, so a run never waits for a
 * person.
 */
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include "bench_support.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <sys/resource.h>

#include "db/database.h"
#include "scratch_database.h"

double PeakMemoryMiB() {
  // Linux gives ru_maxrss in KiB, hence the single division by 1024. It is a high-water mark for
  // the whole process, so it includes the database fill and never falls between steps.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double MsSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// Takes a copy because it sorts. The list must not be empty. With an even count the upper of the
// two middle values is returned, not their mean: of four values, the third smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double SecondsToRun(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.elapsed() / 1000.0;
}

int ReadEveryValue(QSqlQuery& query) {
  const int fields = query.record().count();
  int rows = 0;
  while (query.next()) {
    // The values are thrown away; fetching each one is the work being measured.
    for (int i = 0; i < fields; ++i) query.value(i);
    ++rows;
  }
  // next() returns false at the end of the rows and on an error alike, so only this check tells a
  // short result from a complete one.
  CheckQuery(query);
  return rows;
}

MsgAnswer CountingPlatform::messageBox(QWidget*, const QString&, MsgIcon, MsgButtons buttons,
                                       const QString& text) {
  ++shown;
  std::fprintf(stderr, "message: %s\n", qPrintable(text));
  const bool question = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel;
  return question ? MsgAnswer::Yes : MsgAnswer::Ok;
}

void FillMonthsOfLedger(const ScratchDatabase& scratch, int patients, int months,
                        const QDate& firstMonth) {
  // The ids leave each patient 200 SEIKYU and 100 NYUKIN numbers, so months must not exceed 100 or
  // the ids run into the next patient's. Patient 1 is billed 5,001 + 1,500 and pays 6,000, so k
  // grows by 501 a month and each balance row opens with what the last one closed on.
  scratch.runSql(QString(R"(
INSERT INTO PROVIDER VALUES ('P1', 'ひまわり訪問看護ステーション');
INSERT INTO PROVIDER VALUES ('P2', 'さくらデイサービスセンター');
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
      INSERT INTO SEIKYU VALUES (:i * 200 + 2 * :m, :i, :d, DATEADD(-1 MONTH TO :d), 1, 'P1',
        5000 + MOD(:i, 7), '');
      INSERT INTO SEIKYU VALUES (:i * 200 + 2 * :m + 1, :i, :d, DATEADD(-1 MONTH TO :d), 2, 'P2',
        1500, '');
      INSERT INTO NYUKIN VALUES (:i * 100 + :m, :i, :d, DATEADD(24 DAY TO :d), NULL, 6000, '');
      INSERT INTO ZANDAKA VALUES (:d, :i, :k, 6500 + MOD(:i, 7), 6000, :k + 500 + MOD(:i, 7));
      k = k + 500 + MOD(:i, 7);
      m = m + 1;
    END
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(patients)
                     .arg(months)
                     .arg(firstMonth.toString("yyyy-MM-dd")));
}

double WriteBarePdf(const QString& path, int pages,
                    const std::function<void(QPainter&, int page, double mm)>& draw) {
  QElapsedTimer timer;
  timer.start();
  QPdfWriter writer(path);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  writer.setResolution(600);
  QPainter painter(&writer);
  // 600 dots per inch over 25.4 mm gives about 23.6 pixels per millimetre.
  const double mm = writer.logicalDpiX() / 25.4;
  for (int page = 0; page < pages; ++page) {
    // The writer starts with a page open, so a new one is needed only from the second page on.
    if (page > 0) writer.newPage();
    draw(painter, page, mm);
  }
  // Ending the painter completes the PDF, so it must come before the timer is read for that cost
  // to count.
  painter.end();
  return timer.nsecsElapsed() / 1e6;
}

void SetChangeHistory(const ScratchDatabase& scratch, bool on) {
  QString script;
  for (const char* trigger :
       {"HOSEIKYU_SEIKYU_CHANGE", "HOSEIKYU_NYUKIN_CHANGE", "HOSEIKYU_ZANDAKA_CLOSED"})
    script += QString("ALTER TRIGGER %1 %2;\n").arg(trigger, on ? "ACTIVE" : "INACTIVE");
  scratch.runSql(script + "COMMIT;\n");
}
