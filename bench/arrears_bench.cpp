// The arrears list and the monthly summary on a database of 5,000 patients
// with 60 months of billing, payments and balances each: the age split of
// every balance against the zandaka rows it needs read by one plain
// statement, and the twelve months' summary against plain GROUP BY
// statements over the same months (which give the same figures here, since
// every patient has a row every month).

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/claim_type.h"
#include "bench_support.h"
#include "db/database.h"
#include "ledger/arrears/aging.h"
#include "core/billing_month.h"
#include "ledger/arrears/monthly_summary.h"
#include "platform/platform.h"
#include "scratch_database.h"
#include "screens/arrears/arrears_window.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 60;
constexpr int kRuns = 5;
const QDate kFirstHistoryMonth(2019, 1, 1);  // 60 months: 2019/01 .. 2023/12
const QDate kListMonth(2023, 9, 1);          // later rows exist and must not count


// Each patient is billed every month (care, and self-pay for every fourth
// patient) and pays in one of five ways: in full, short by 500, nothing in
// the last months, 300 too much (a credit), every other month.
void fillDatabase(const ScratchDatabase& scratch) {
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE d DATE;
DECLARE b NUMERIC(18,4);
DECLARE p NUMERIC(18,4);
DECLARE k NUMERIC(18,4);
DECLARE s INTEGER = 0;
DECLARE n INTEGER = 0;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'),
      SUBSTRING('山田田中鈴木佐藤高橋' FROM MOD(:i, 5) * 2 + 1 FOR 2), '太郎' || :i,
      SUBSTRING('やまだたなかすずきさとうたかはし' FROM MOD(:i, 5) * 3 + 1 FOR 3),
      'たろう' || :i, DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    m = 0; k = 0;
    WHILE (m < %2) DO BEGIN
      d = DATEADD(:m MONTH TO DATE '%3');
      b = 5000 + MOD(:i, 7) * 1000;
      p = CASE MOD(:i, 5) WHEN 0 THEN :b WHEN 1 THEN :b - 500
            WHEN 2 THEN (CASE WHEN :m >= 50 THEN 0 ELSE :b END)
            WHEN 3 THEN :b + 300
            ELSE (CASE WHEN MOD(:m, 2) = 0 THEN 0 ELSE :b * 2 END) END;
      s = s + 1;
      INSERT INTO SEIKYU VALUES (:s, :i, :d, :d, CASE WHEN MOD(:i, 4) = 0 THEN 2 ELSE 1 END,
        'P1', :b, '');
      IF (p <> 0) THEN BEGIN
        n = n + 1;
        INSERT INTO NYUKIN VALUES (:n, :i, :d, DATEADD(20 DAY TO :d), NULL, :p, '');
      END
      INSERT INTO ZANDAKA VALUES (:d, :i, :k, :b, :p, :k + :b - :p);
      k = k + b - p;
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
                     .arg(kFirstHistoryMonth.toString("yyyy-MM-dd")));
}


// Median of the runs, each on a new connection as the screen opens one.
double timeRuns(const ScratchDatabase& scratch, const std::function<void(Db&)>& work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Db> db = scratch.open();
    work(*db);
    times.push_back(timer.nsecsElapsed() / 1e6);
  }
  return Median(times);
}

// The rows the age split needs here: each patient's rows of the month and
// the two before it (every patient has one each month, so the balance is in
// the month's own row), read plainly.
int bareFetch(Db& db) {
  QSqlQuery query = db.query(
      "SELECT PATIENT_ID, CLAIM_DATE, SEIKYU, NYUKIN, KURIKOSHI FROM ZANDAKA WHERE CLAIM_DATE>=" +
      SqlDate(AddMonths(kListMonth, -2)) + " AND CLAIM_DATE<" + SqlDate(AddMonths(kListMonth, 1)));
  return ReadEveryValue(query);
}

// The summary's sums by plain GROUP BY over the twelve months' rows: right
// here only because no patient skips a month.
QList<MonthFigures> bareAggregate(Db& db) {
  const QDate first = AddMonths(kListMonth, -11);
  const QString window = ">=" + SqlDate(first) + " AND CLAIM_DATE<" + SqlDate(AddMonths(kListMonth, 1));
  QList<MonthFigures> months;
  for (int i = 0; i < 12; ++i) {
    MonthFigures figures;
    figures.month = AddMonths(first, i);
    months.append(figures);
  }
  const auto sumOfClaimType = [](std::int32_t claimType) {
    return QString("SUM(CASE WHEN CLAIM_TYPE=%1 THEN KINGAKU ELSE 0 END)").arg(claimType);
  };
  auto at = [&](const QVariant& date) -> MonthFigures& {
    const QDate d = date.toDate();
    return months[(d.year() - first.year()) * 12 + d.month() - first.month()];
  };
  QSqlQuery billed = db.query(
      "SELECT CLAIM_DATE, " + ExactMoneySql(sumOfClaimType(kClaimTypeCare)) + ", " +
      ExactMoneySql(sumOfClaimType(kClaimTypeSelfPay)) + ", " +
      ExactMoneySql("SUM(KINGAKU)") + " FROM SEIKYU WHERE CLAIM_DATE" + window + " GROUP BY CLAIM_DATE");
  while (billed.next()) {
    at(billed.value(0)).billedCare = MoneyFromFieldOrZero(billed.value(1));
    at(billed.value(0)).billedSelfPay = MoneyFromFieldOrZero(billed.value(2));
    at(billed.value(0)).billedTotal = MoneyFromFieldOrZero(billed.value(3));
  }
  CheckQuery(billed);
  QSqlQuery paid = db.query("SELECT CLAIM_DATE, " + ExactMoneySql("SUM(KINGAKU)") +
                            " FROM NYUKIN WHERE CLAIM_DATE" + window + " GROUP BY CLAIM_DATE");
  while (paid.next()) at(paid.value(0)).paid = MoneyFromFieldOrZero(paid.value(1));
  CheckQuery(paid);
  QSqlQuery balances = db.query(
      "SELECT CLAIM_DATE, " + ExactMoneySql("SUM(CASE WHEN KURIKOSHI>0 THEN KURIKOSHI ELSE 0 END)") +
      ", " + ExactMoneySql("SUM(CASE WHEN KURIKOSHI<0 THEN KURIKOSHI ELSE 0 END)") +
      ", SUM(CASE WHEN KURIKOSHI>0 THEN 1 ELSE 0 END) FROM ZANDAKA WHERE CLAIM_DATE" + window +
      " GROUP BY CLAIM_DATE");
  while (balances.next()) {
    at(balances.value(0)).outstanding = MoneyFromFieldOrZero(balances.value(1));
    at(balances.value(0)).credits = MoneyFromFieldOrZero(balances.value(2));
    at(balances.value(0)).debtors = balances.value(3).toInt();
  }
  CheckQuery(balances);
  return months;
}

bool sameFigures(const QList<MonthFigures>& a, const QList<MonthFigures>& b) {
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    if (a[i].month != b[i].month || a[i].billedCare != b[i].billedCare ||
        a[i].billedSelfPay != b[i].billedSelfPay || a[i].billedTotal != b[i].billedTotal ||
        a[i].paid != b[i].paid || a[i].outstanding != b[i].outstanding ||
        a[i].credits != b[i].credits || a[i].debtors != b[i].debtors)
      return false;
  }
  return true;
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
  PrintFigure("fill_months", kMonths);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();

  int arrearsRows = 0, bareRows = 0;
  const double arrears = timeRuns(scratch, [&](Db& db) { arrearsRows = ReadArrears(db, kListMonth).size(); });
  const double bare = timeRuns(scratch, [&](Db& db) { bareRows = bareFetch(db); });
  PrintFigure("arrears_rows", arrearsRows);
  PrintFigure("bare_fetch_rows", bareRows);
  PrintFigure("arrears_ms", arrears, "ms");
  PrintFigure("bare_fetch_ms", bare, "ms");
  PrintFigure("arrears_to_fetch_ratio", arrears / bare);

  QList<MonthFigures> summary, plain;
  const double summaryMs = timeRuns(scratch, [&](Db& db) { summary = ReadMonthlySummary(db, kListMonth); });
  const double aggregateMs = timeRuns(scratch, [&](Db& db) { plain = bareAggregate(db); });
  PrintFigure("summary_12_months_ms", summaryMs, "ms");
  PrintFigure("bare_aggregate_ms", aggregateMs, "ms");
  PrintFigure("summary_to_aggregate_ratio", summaryMs / aggregateMs);
  PrintFigure("summary_matches_bare_aggregate", sameFigures(summary, plain) ? 1 : 0);

  // The whole screen: both reads, the patients' names and both grids.
  {
    ArrearsWindow screen;
    screen.monthField()->setText(kListMonth.toString("yyyy/MM/dd"));
    std::vector<double> loads;
    for (int run = 0; run < kRuns; ++run) {
      QElapsedTimer timer;
      timer.start();
      screen.LoadArrears();
      loads.push_back(timer.nsecsElapsed() / 1e6);
    }
    PrintFigure("screen_load_ms", Median(loads), "ms");
  }

  PrintFigure("messages_shown", platform.shown);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  setPlatform(nullptr);
  return 0;
}
