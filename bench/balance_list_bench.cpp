// The balance list on a database of 5,000 patients with 60 months of balances
// each: the list load against one SELECT of the same patients and their
// latest balance rows, and one payment that carries through 60 later months.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "platform/platform.h"
#include "scratch_database.h"
#include "screens/balance_list/frm_zandaka.h"
#include "db/database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kRuns = 5;
const QDate kFirstHistoryMonth(2019, 1, 1);  // 60 months: 2019/01 .. 2023/12
const QDate kListMonth(2022, 12, 1);
const QDate kPaymentMonth(2018, 12, 1);      // every history month lies after it

// Message boxes would wait for a person: count them instead.
class CountingPlatform : public Platform {
 public:
  MsgAnswer messageBox(QWidget*, const QString&, MsgIcon, MsgButtons, const QString& text) override {
    ++shown;
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return MsgAnswer::Ok;
  }
  int shown = 0;
};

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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double timeLoad(FrmZandaka& window) {
  QElapsedTimer timer;
  timer.start();
  window.LoadZandakaList();  // ends with the caption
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CountingPlatform platform;
  setPlatform(&platform);

  ScratchDatabase scratch;
  QElapsedTimer fillTimer;
  fillTimer.start();
  fillDatabase(scratch);
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_zandaka_rows", kPatients * 60);
  PrintFigure("fill_s", fillTimer.elapsed() / 1000.0, "s");
  scratch.useForProgram();

  FrmZandaka window;  // its opening load is the current month's
  window.Text1(3)->setText(kListMonth.toString("yyyy/MM/dd"));
  std::vector<double> loads;
  std::vector<double> selects;
  int selectedRows = 0;
  for (int run = 0; run < kRuns; ++run) {
    loads.push_back(timeLoad(window));
    selects.push_back(timeOneSelect(scratch, &selectedRows));
  }
  const double load = median(loads);
  const double select = median(selects);
  PrintFigure("list_rows", window.fpsList()->maxRows());
  PrintFigure("one_select_rows", selectedRows);
  PrintFigure("load_list_ms", load, "ms");
  PrintFigure("one_select_ms", select, "ms");
  PrintFigure("load_to_select_ratio", load / select);

  // For comparison: the same lookups made one query per patient, as the row
  // functions do when they are called outside a load; on a sample of rows.
  {
    constexpr int kSampleRows = 200;
    ListGrid& grid = *window.fpsList();
    std::unique_ptr<Db> db = scratch.open();
    QElapsedTimer timer;
    timer.start();
    for (int row = 1; row <= kSampleRows; ++row) {
      const std::int32_t patientId = GetCellTextByID(grid, "PAT_ID", row).toInt();
      window.LoadRowBalance(*db, row, patientId);
      if (GetCellTextByID(grid, "ZENZAN", row).isEmpty()) window.FillPrevCarryOver(*db, row, patientId);
    }
    PrintFigure("per_patient_query_ms_per_row", timer.nsecsElapsed() / 1e6 / kSampleRows, "ms");
  }

  // A payment in the month before the history: one new balance row and 60
  // later months carried forward.
  window.chkShow0()->click();
  window.Text1(3)->setText(kPaymentMonth.toString("yyyy/MM/dd"));
  window.LoadZandakaList();
  ListGrid& grid = *window.fpsList();
  const int row = 1;
  const int nyukinCol = grid.colFromId("NYUKIN");
  SetCellTextByID(grid, "NYUKIN", row, "3000");
  QElapsedTimer paymentTimer;
  paymentTimer.start();
  emit grid.editModeChanged(nyukinCol, row, 0, true);
  PrintFigure("payment_60_later_months_ms", paymentTimer.nsecsElapsed() / 1e6, "ms");

  const std::int32_t patientId = GetCellTextByID(grid, "PAT_ID", row).toInt();
  std::unique_ptr<Db> db = scratch.open();
  QSqlQuery last = db->query(
      QString("SELECT kurikoshi FROM zandaka WHERE patient_id=%1 ORDER BY claim_date DESC")
          .arg(patientId));
  last.next();
  PrintFigure("last_month_balance_after_payment", last.value(0).toDouble());  // 57000 expected

  PrintFigure("messages_shown", platform.shown);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  setPlatform(nullptr);
  return 0;
}
