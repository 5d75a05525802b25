// The balance list on a database of 5,000 patients with 60 months of balances
// each: the list load against one SELECT of the same patients and their
// latest balance rows; payments that carry through 60 and 120 later months
// against the bare cost of writing the same rows; the carry-forward alone.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

#include "bench_support.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/latest_balances.h"
#include "core/billing_month.h"
#include "core/money.h"
#include "platform/platform.h"
#include "scratch_database.h"
#include "screens/balance_list/balance_list_window.h"
#include "db/database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kRuns = 5;
const QDate kFirstHistoryMonth(2019, 1, 1);  // 60 months: 2019/01 .. 2023/12
const QDate kListMonth(2022, 12, 1);
const QDate kPaymentMonth(2018, 12, 1);      // every history month lies after it
const QDate kLongPaymentMonth(2013, 12, 1);  // five more years of history after it

// Message boxes would wait for a person: count them instead.

void fillDatabase(const ScratchDatabase& scratch) {
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE k NUMERIC(18,4);
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'),
      SUBSTRING('山田田中鈴木佐藤高橋' FROM MOD(:i, 5) * 2 + 1 FOR 2), '太郎' || :i,
      SUBSTRING('やまだたなかすずきさとうたかはし' FROM MOD(:i, 5) * 3 + 1 FOR 3),
      'たろう' || :i, DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    m = 0; k = 0;
    WHILE (m < 60) DO BEGIN
      INSERT INTO ZANDAKA VALUES (DATEADD(:m MONTH TO DATE '%2'), :i, :k, 5000, 4000, :k + 1000);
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
                     .arg(kFirstHistoryMonth.toString("yyyy-MM-dd")));
}


double timeLoad(BalanceListWindow& window) {
  QElapsedTimer timer;
  timer.start();
  window.LoadBalanceList();  // ends with the caption
  return timer.nsecsElapsed() / 1e6;
}

// The same patients with their latest balance row up to the month, on a new
// connection as the load opens one, every field read.
double timeOneSelect(const ScratchDatabase& scratch, int* rowsRead) {
  const QString month = SqlDate(kListMonth);
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  QSqlQuery query = db->query(
      "SELECT P.PATIENT_ID, P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME, P.PATIENT_BIRTHDAY,"
      " P.PATIENT_SEX, P.PATIENT_CODE, P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA,"
      " Z.CLAIM_DATE, Z.ZENZAN, Z.SEIKYU, Z.NYUKIN, Z.KURIKOSHI"
      " FROM PATIENT P LEFT JOIN ZANDAKA Z ON Z.PATIENT_ID=P.PATIENT_ID AND Z.CLAIM_DATE="
      "(SELECT FIRST 1 Y.CLAIM_DATE FROM ZANDAKA Y WHERE Y.PATIENT_ID=P.PATIENT_ID"
      " AND Y.CLAIM_DATE<=" + month + " ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC)"
      " WHERE P.SHOW_FLAG=1"
      " ORDER BY P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA");
  int rows = 0;
  while (query.next()) {
    for (int i = 0; i < 13; ++i) query.value(i);
    ++rows;
  }
  CheckQuery(query);
  *rowsRead = rows;
  return timer.nsecsElapsed() / 1e6;
}


// The patient's latest kurikoshi.
double LatestBalance(Db& db, std::int32_t patientId) {
  QSqlQuery last = db.query(
      QString("SELECT kurikoshi FROM zandaka WHERE patient_id=%1 ORDER BY claim_date DESC")
          .arg(patientId));
  const double balance = last.next() ? last.value(0).toDouble() : 0;
  CheckQuery(last);
  return balance;
}

// Payments of 3000 typed into the patient's row of the month's list, each
// timed from the end of the edit to the stored balances.
std::vector<double> timePayments(BalanceListWindow& window, const QDate& month, std::int32_t patientId) {
  window.monthField()->setText(month.toString("yyyy/MM/dd"));
  window.LoadBalanceList();
  ListGrid& grid = *window.list();
  int row = 1;
  while (GetCellTextByID(grid, "patientId", row).toInt() != patientId) ++row;
  const int paidCol = grid.colFromId("paid");
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    SetCellTextByID(grid, "paid", row, "3000");
    QElapsedTimer timer;
    timer.start();
    emit grid.editModeChanged(paidCol, row, 0, true);
    times.push_back(timer.nsecsElapsed() / 1e6);
  }
  return times;
}

// The bare cost of the same payment: a new connection, one transaction, the
// rows the payment leaves (the month's payment replaced, the month's balance
// row and every later row with their new amounts) written with all values
// known beforehand, and the commit.  Two ways of writing them; the cheaper
// one is the bare cost.
struct BareCost {
  double oneBlock;           // one EXECUTE BLOCK holding every value
  double preparedUpdate;     // one UPDATE prepared once, executed per row
  double cheaper() const { return std::min(oneBlock, preparedUpdate); }
};

BareCost timeBarePayments(const ScratchDatabase& scratch, const QDate& month,
                          std::int32_t patientId) {
  struct Balance {
    QDate month;
    QString previousBalance, carriedForward;  // plain decimal text
  };
  std::vector<Balance> balances;  // as the payment left them
  {
    std::unique_ptr<Db> db = scratch.open();
    QSqlQuery rows = db->query(QString("SELECT claim_date, CAST(zenzan AS VARCHAR(40)),"
                                       " CAST(kurikoshi AS VARCHAR(40)) FROM zandaka"
                                       " WHERE patient_id=%1 AND claim_date>=%2 ORDER BY claim_date")
                                   .arg(patientId)
                                   .arg(SqlDate(month)));
    while (rows.next())
      balances.push_back({rows.value(0).toDate(), rows.value(1).toString(), rows.value(2).toString()});
    CheckQuery(rows);
  }
  const QString deletePayment =
      "DELETE FROM nyukin WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(month);
  const QString insertPayment =
      "INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,kingaku,remarks)"
      " SELECT COALESCE(MAX(nyukin_id), -1) + 1," + QString::number(patientId) + "," + SqlDate(month) +
      "," + SqlDate(month) + ",NULL,3000,'' FROM nyukin";

  QString block = "EXECUTE BLOCK AS BEGIN\n" + deletePayment + ";\n" + insertPayment + ";\n";
  for (const Balance& b : balances)
    block += "UPDATE zandaka SET zenzan=" + b.previousBalance + ", kurikoshi=" + b.carriedForward +
             " WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(b.month) + ";\n";
  block += "END";
  const QString update = "UPDATE zandaka SET zenzan=?, kurikoshi=? WHERE patient_id=? AND claim_date=?";

  auto timeRuns = [&](const std::function<void(Db&)>& write) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
      QElapsedTimer timer;
      timer.start();
      std::unique_ptr<Db> db = scratch.open();
      Transaction transaction(*db);
      write(*db);
      transaction.commit();
      times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(times);
  };
  BareCost cost;
  cost.oneBlock = timeRuns([&](Db& db) { db.execPrepared(block, {}); });
  cost.preparedUpdate = timeRuns([&](Db& db) {
    db.execPrepared(deletePayment, {});
    db.execPrepared(insertPayment, {});
    // Whole yen, so the driver's double on the way is exact here.
    for (const Balance& b : balances)
      db.execPrepared(update, {b.previousBalance, b.carriedForward, patientId, b.month});
  });
  return cost;
}

struct CarryForwardTimes {
  double first;         // the first call of a transaction: prepared there
  double again;         // a further call in the same transaction
  double monthByMonth;  // each later month stored by the month row writer, for comparison
};

CarryForwardTimes timeCarryForward(const ScratchDatabase& scratch, std::int32_t patientId,
                                   const QDate& month) {
  std::vector<double> first, again, monthByMonth;
  std::unique_ptr<Db> db = scratch.open();
  QElapsedTimer timer;
  for (int run = 0; run < kRuns; ++run) {
    Transaction transaction(*db);
    timer.start();
    PropagateBalances(*db, patientId, month);
    first.push_back(timer.nsecsElapsed() / 1e6);
    timer.start();
    PropagateBalances(*db, patientId, month);
    again.push_back(timer.nsecsElapsed() / 1e6);
    timer.start();
    const QDate last = AddMonths(kFirstHistoryMonth, 59);
    for (QDate d = AddMonths(month, 1); d <= last; d = AddMonths(d, 1))
      StoreMonthBalance(*db, patientId, d);
    monthByMonth.push_back(timer.nsecsElapsed() / 1e6);
  }
  return {Median(first), Median(again), Median(monthByMonth)};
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
  PrintFigure("fill_zandaka_rows", kPatients * 60);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();

  BalanceListWindow window;  // its opening load is the current month's
  window.monthField()->setText(kListMonth.toString("yyyy/MM/dd"));
  std::vector<double> loads;
  std::vector<double> selects;
  int selectedRows = 0;
  for (int run = 0; run < kRuns; ++run) {
    loads.push_back(timeLoad(window));
    selects.push_back(timeOneSelect(scratch, &selectedRows));
  }
  const double load = Median(loads);
  const double select = Median(selects);
  PrintFigure("list_rows", window.list()->maxRows());
  PrintFigure("one_select_rows", selectedRows);
  PrintFigure("load_list_ms", load, "ms");
  PrintFigure("one_select_ms", select, "ms");
  PrintFigure("load_to_select_ratio", load / select);

  // For comparison: the same lookups made one query per patient, as a load
  // makes them when the one query of all rows fails; on a sample of rows.
  {
    constexpr int kSampleRows = 200;
    ListGrid& grid = *window.list();
    std::unique_ptr<Db> db = scratch.open();
    QElapsedTimer timer;
    timer.start();
    for (int row = 1; row <= kSampleRows; ++row) {
      const std::int32_t patientId = GetCellTextByID(grid, "patientId", row).toInt();
      ReadShownBalance(*db, patientId, kListMonth);
    }
    PrintFigure("per_patient_query_ms_per_row", timer.nsecsElapsed() / 1e6 / kSampleRows, "ms");
  }

  // Payments in the month before a patient's history: 60 later months for
  // every patient, 120 for one whose history starts five years earlier.
  window.hideZeroRowsBox()->click();
  const std::int32_t paidPatient = 1;
  const double payment60 = Median(timePayments(window, kPaymentMonth, paidPatient));
  // The same payments without the change history, and the bare cost on
  // tables without triggers.
  SetChangeHistory(scratch, false);
  const double payment60WithoutHistory = Median(timePayments(window, kPaymentMonth, paidPatient));
  const BareCost bare60 = timeBarePayments(scratch, kPaymentMonth, paidPatient);
  SetChangeHistory(scratch, true);
  PrintFigure("payment_60_later_months_ms", payment60, "ms");
  PrintFigure("payment_60_without_history_ms", payment60WithoutHistory, "ms");
  PrintFigure("payment_history_overhead_ratio", payment60 / payment60WithoutHistory);
  PrintFigure("payment_60_bare_cost_ms", bare60.cheaper(), "ms");
  PrintFigure("payment_to_bare_cost_ratio", payment60 / bare60.cheaper());
  PrintFigure("bare_60_one_block_ms", bare60.oneBlock, "ms");
  PrintFigure("bare_60_prepared_update_per_row_ms", bare60.preparedUpdate, "ms");
  {
    std::unique_ptr<Db> db = scratch.open();
    PrintFigure("last_month_balance_after_payment",  // 57000 expected
                Money::fromDouble(LatestBalance(*db, paidPatient)).toDouble());
  }

  const std::int32_t longPatient = 2;
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE m INTEGER = 1;
BEGIN
  WHILE (m <= 60) DO BEGIN
    INSERT INTO ZANDAKA VALUES (DATEADD(-:m MONTH TO DATE '%1'), %2, 0, 5000, 4000, 1000);
    m = m + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kFirstHistoryMonth.toString("yyyy-MM-dd"))
                     .arg(longPatient));
  const double payment120 = Median(timePayments(window, kLongPaymentMonth, longPatient));
  const BareCost bare120 = timeBarePayments(scratch, kLongPaymentMonth, longPatient);
  PrintFigure("payment_120_later_months_ms", payment120, "ms");
  PrintFigure("payment_120_bare_cost_ms", bare120.cheaper(), "ms");
  PrintFigure("payment_120_to_bare_cost_ratio", payment120 / bare120.cheaper());
  {
    std::unique_ptr<Db> db = scratch.open();
    PrintFigure("last_month_balance_after_payment_120",  // 117000 expected
                Money::fromDouble(LatestBalance(*db, longPatient)).toDouble());
  }

  // The carry-forward alone, inside a transaction on an open connection.
  for (auto [patient, month, name] :
       {std::tuple(std::int32_t(3), kPaymentMonth, "60"),
        std::tuple(longPatient, kLongPaymentMonth, "120")}) {
    const CarryForwardTimes times = timeCarryForward(scratch, patient, month);
    PrintFigure(qPrintable(QString("carry_forward_%1_later_months_ms").arg(name)), times.first, "ms");
    PrintFigure(qPrintable(QString("carry_forward_%1_again_in_transaction_ms").arg(name)), times.again, "ms");
    PrintFigure(qPrintable(QString("carry_forward_%1_month_by_month_ms").arg(name)), times.monthByMonth, "ms");
  }

  PrintFigure("messages_shown", platform.shown);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  setPlatform(nullptr);
  return 0;
}
