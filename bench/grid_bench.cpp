// The list grid with 10,000 rows of 15 columns: loading it from a query
// (read into typed rows, shown by the rows' model) against fetching the same
// query alone, hiding every other row and showing
// it again against one pass over the rows, and the .xls export against
// libxlsxwriter writing the same cells.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include "bench_support.h"
#include "grid/list_grid.h"
#include "grid/row_list_model.h"
#include "scratch_database.h"

namespace {

// The grid numbers its rows from 1, so the loops below run from 1 to maxRows().
constexpr int kRows = 10000;
constexpr int kRuns = 5;

// Fourteen fields for fifteen columns; KURIKOSHI is calculated by the grid. readRecords takes the
// fields by position, so a change of order here must be made there as well.
const char kQuery[] =
    "SELECT ID AS PAT_ID, PAT_CD, PAT_NAME, PAT_FAMILY_NAME, PAT_FIRST_NAME, PAT_KANA,"
    " PAT_FAMILY_KANA, PAT_FIRST_KANA, PAT_SEX, PAT_BIRTHDAY, PVD_ID, ZENZAN, SEIKYU, NYUKIN"
    " FROM BENCH_LIST ORDER BY ID";

// The remainders spread the amounts over negative, zero and positive values: ZENZAN runs from
// -3000 to 3000. Row 1 gets ZENZAN -2000, SEIKYU 500 and NYUKIN 700.
void fillDatabase(const ScratchDatabase& scratch) {
  scratch.runSql(QString(R"(
CREATE TABLE BENCH_LIST (
  ID INTEGER NOT NULL PRIMARY KEY, PAT_CD VARCHAR(20), PAT_NAME VARCHAR(60),
  PAT_FAMILY_NAME VARCHAR(40), PAT_FIRST_NAME VARCHAR(40), PAT_KANA VARCHAR(90),
  PAT_FAMILY_KANA VARCHAR(60), PAT_FIRST_KANA VARCHAR(60), PAT_SEX INTEGER,
  PAT_BIRTHDAY DATE, PVD_ID VARCHAR(10), ZENZAN NUMERIC(18,4), SEIKYU NUMERIC(18,4),
  NYUKIN NUMERIC(18,4));
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO BENCH_LIST VALUES (:i, LPAD(:i, 6, '0'), '山田' || :i || '　太郎',
      '山田' || :i, '太郎', 'やまだ' || :i || 'たろう', 'やまだ' || :i, 'たろう',
      MOD(:i, 3), DATE '1940-01-01' + MOD(:i, 20000), LPAD(MOD(:i, 50), 10, '0'),
      MOD(:i, 7) * 1000 - 3000, MOD(:i, 11) * 500, MOD(:i, 5) * 700);
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kRows));
}

// The first fourteen columns stand in the same order as the BenchColumn enumerators and the fields
// of kQuery; keep the three in step.
QList<ColumnSpec> benchColumns() {
  QList<ColumnSpec> columns;
  for (const char* id : {"PAT_ID", "PAT_CD", "PAT_NAME", "PAT_FAMILY_NAME", "PAT_FIRST_NAME",
                         "PAT_KANA", "PAT_FAMILY_KANA", "PAT_FIRST_KANA", "PAT_SEX",
                         "PAT_BIRTHDAY", "PVD_ID"}) {
    ColumnSpec spec{id, id, 10};
    // Hides four columns, the family and first parts of name and kana, which leaves eleven of the
    // fifteen visible.
    spec.hidden = QByteArray(id).contains("FAMILY") || QByteArray(id).contains("FIRST");
    columns << spec;
  }
  for (const char* id : {"ZENZAN", "SEIKYU", "NYUKIN", "KURIKOSHI"}) {
    ColumnSpec spec{id, id};
    spec.kind = CellKind::Money;
    columns << spec;
  }
  // Must follow the loop, when the last column is KURIKOSHI. The factors add ZENZAN and SEIKYU and
  // take off NYUKIN: row 1 gives -2000 + 500 - 700 = -2200.
  columns.last().formula = {{"ZENZAN", 1}, {"SEIKYU", 1}, {"NYUKIN", -1}};
  return columns;
}

// One row of the list as a screen holds it.
struct BenchRecord {
  std::int32_t id = 0;
  QString code, name, familyName, firstName, kana, familyKana, firstKana;
  int sex = 0;
  QDate birthday;
  QString providerId;
  // Optional, so that an amount missing in the database stays distinct from a zero.
  std::optional<Money> previousBalance, billed, paid;
};

// There is no entry for KURIKOSHI, because no record holds it: the column's formula supplies it.
enum class BenchColumn {
  Id, Code, Name, FamilyName, FirstName, Kana, FamilyKana, FirstKana, Sex, Birthday, ProviderId,
  PreviousBalance, Billed, Paid,
};

class BenchModel : public RowListModel<BenchRecord, BenchColumn> {
 public:
  using RowListModel::RowListModel;

 protected:
  // Hands one record's values to the grid's cells, column by column. It is part of the load being
  // measured, so work added here shows up in the load ratio.
  void showRecord(int row) override {
    const BenchRecord& r = record(row);
    show(row, BenchColumn::Id, r.id);
    show(row, BenchColumn::Code, r.code);
    show(row, BenchColumn::Name, r.name);
    show(row, BenchColumn::FamilyName, r.familyName);
    show(row, BenchColumn::FirstName, r.firstName);
    show(row, BenchColumn::Kana, r.kana);
    show(row, BenchColumn::FamilyKana, r.familyKana);
    show(row, BenchColumn::FirstKana, r.firstKana);
    show(row, BenchColumn::Sex, r.sex);
    show(row, BenchColumn::Birthday, r.birthday);
    show(row, BenchColumn::ProviderId, r.providerId);
    // An amount that is not set is skipped, not shown as 0.
    if (r.previousBalance) show(row, BenchColumn::PreviousBalance, r.previousBalance->toPlainText());
    if (r.billed) show(row, BenchColumn::Billed, r.billed->toPlainText());
    if (r.paid) show(row, BenchColumn::Paid, r.paid->toPlainText());
  }
};

// This is the typed half of the load: it runs the same statement as the bare fetch but converts
// every field and keeps the records.
std::vector<BenchRecord> readRecords(Db& db) {
  QSqlQuery query = db.query(kQuery);
  std::vector<BenchRecord> records;
  while (query.next()) {
    BenchRecord r;
    r.id = query.value(0).toInt();
    r.code = query.value(1).toString();
    r.name = query.value(2).toString();
    r.familyName = query.value(3).toString();
    r.firstName = query.value(4).toString();
    r.kana = query.value(5).toString();
    r.familyKana = query.value(6).toString();
    r.firstKana = query.value(7).toString();
    r.sex = query.value(8).toInt();
    r.birthday = query.value(9).toDate();
    r.providerId = query.value(10).toString();
    r.previousBalance = MoneyFromField(query.value(11));
    r.billed = MoneyFromField(query.value(12));
    r.paid = MoneyFromField(query.value(13));
    records.push_back(std::move(r));
  }
  // next() returns false at the end of the rows and on an error alike, so the check after the loop
  // is what tells a failed read from a complete one.
  CheckQuery(query);
  return records;
}

// Best of kRuns, in milliseconds.
double bestOf(const std::function<void()>& run) {
  // Starts above any real time, so the first run always replaces it. The callback is run kRuns
  // times and has to be repeatable.
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

// Prints three figures, the third named after the first with _ratio added. A ratio of 2 means the
// grid took twice as long as the bare work.
void printComparison(const char* name, double value, const char* bareName, double bare) {
  PrintFigure(name, value, "ms");
  PrintFigure(bareName, bare, "ms");
  PrintFigure((std::string(name) + "_ratio").c_str(), value / bare);
}

void benchLoad(Db& db, ListGrid& grid, BenchModel& model) {
  // Each run executes the statement anew, as the load does. Counting the non-null values makes use
  // of every field read and reveals a fetch that returned nothing.
  const double fetch = bestOf([&] {
    QSqlQuery query = db.query(kQuery);
    const int fields = query.record().count();
    qint64 touched = 0;
    while (query.next()) {
      for (int f = 0; f < fields; ++f) touched += query.value(f).isNull() ? 0 : 1;
    }
    CheckQuery(query);
    if (touched == 0) std::fprintf(stderr, "no values fetched\n");
  });
  const double load = bestOf([&] {
    // With redraw off the new records cause no painting in between; processEvents then delivers
    // the pending repaint, so the time covers the load up to the rows being on screen.
    grid.setRedraw(false);
    model.setRecords(readRecords(db));
    grid.setRedraw(true);
    QApplication::processEvents();
    if (model.recordCount() != kRows) std::fprintf(stderr, "loaded %d rows\n", model.recordCount());
  });
  printComparison("load_10000x15", load, "query_fetch_alone", fetch);
}

// Hiding and showing rows with redraw off costs the grid's own work; the one
// repaint that follows redraw on is the same for any change and is printed
// on its own.
void benchHiding(ListGrid& grid) {
  // The pass reads the calculated column, so the baseline includes the grid working out a value
  // for each row.
  const int kurikoshi = grid.colFromId("KURIKOSHI");
  qint64 sink = 0;
  const double pass = bestOf([&] {
    for (int r = 1; r <= grid.maxRows(); ++r) sink += grid.cellText(kurikoshi, r).size();
  });
  // setRowHidden acts on the current row, so setRow must come first. With hide true the even rows,
  // 5,000 of them, are hidden; with hide false every row is shown again.
  auto setEveryOtherRow = [&](bool hide) {
    grid.setRedraw(false);
    for (int r = 1; r <= grid.maxRows(); ++r) {
      grid.setRow(r);
      grid.setRowHidden(hide && r % 2 == 0);
    }
    grid.setRedraw(true);
  };
  // Two separate minima over the same runs, which need not come from the same run.
  double work = 1e300;
  double withPaint = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    double hidden = 0;
    timer.start();
    for (bool hide : {true, false}) {
      QElapsedTimer step;
      step.start();
      setEveryOtherRow(hide);
      // Added up before processEvents, so this sum leaves the painting out, while the outer timer
      // includes both repaints.
      hidden += step.nsecsElapsed() / 1e6;
      QApplication::processEvents();
    }
    work = std::min(work, hidden);
    withPaint = std::min(withPaint, timer.nsecsElapsed() / 1e6);
  }
  const double repaint = bestOf([&] {
    // update() only asks for a repaint; processEvents carries it out within the timed call.
    grid.viewport()->update();
    QApplication::processEvents();
  });
  printComparison("hide_every_other_row_and_show_again", work, "one_pass_over_rows", pass);
  PrintFigure("hide_and_show_including_two_repaints", withPaint, "ms");
  PrintFigure("one_repaint_of_the_view", repaint, "ms");
  if (sink == 0) std::fprintf(stderr, "nothing read\n");
}

#ifdef HAVE_XLSXWRITER
// The library counts rows and columns from 0 and the grid from 1. Columns are shifted by one, but
// grid row r stays sheet row r because the header takes row 0.
double writeWithXlsxwriter(const ListGrid& grid, const QString& path) {
  return bestOf([&] {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0");
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (int c = 1; c <= grid.maxCols(); ++c) {
      const ColumnSpec& spec = grid.columnSpec(c);
      worksheet_set_column_opt(sheet, c - 1, c - 1, 10, nullptr, spec.hidden ? &hidden : nullptr);
      worksheet_write_string(sheet, 0, c - 1, spec.header.toUtf8().constData(), nullptr);
    }
    for (int r = 1; r <= grid.maxRows(); ++r) {
      // isRowHidden counts from 0, unlike cellText and cellFloat, hence r - 1.
      if (grid.isRowHidden(r - 1)) worksheet_set_row_opt(sheet, r, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
      for (int c = 1; c <= grid.maxCols(); ++c) {
        const QString text = grid.cellText(c, r);
        if (text.isEmpty()) continue;
        // Amounts are written as numbers with a thousands format, everything else as UTF-8 text;
        // empty cells were skipped above.
        if (grid.columnSpec(c).kind == CellKind::Money)
          worksheet_write_number(sheet, r, c - 1, grid.cellFloat(c, r), amount);
        else
          worksheet_write_string(sheet, r, c - 1, text.toUtf8().constData(), nullptr);
      }
    }
    // Closing is what writes the file and frees the workbook, so it belongs in the timed part, and
    // each run builds a new workbook.
    if (workbook_close(book) != LXW_NO_ERROR) std::fprintf(stderr, "xlsxwriter failed\n");
  });
}
#endif

// Hides rows 2, 5, 8 and so on up to 9998, 3,333 in all, so that both writers also have hidden
// rows to deal with. It counts on benchHiding having left every row shown.
void benchExport(ListGrid& grid, const QTemporaryDir& dir) {
  for (int r = 2; r <= grid.maxRows(); r += 3) {
    grid.setRow(r);
    grid.setRowHidden(true);
  }
  const QString path = dir.filePath("list.xls");
  // Each run writes to the same path, so the size printed below is that of the last file. A failed
  // export is reported but does not stop the runs.
  const double exportTime = bestOf([&] {
    QString error;
    if (!grid.exportToExcel(path, "", &error)) std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
  });
  PrintFigure("xls_file_size", QFileInfo(path).size() / 1024.0, "KiB");
#ifdef HAVE_XLSXWRITER
  const double xlsxwriter = writeWithXlsxwriter(grid, dir.filePath("list.xlsx"));
  printComparison("export_xls_10000x15", exportTime, "libxlsxwriter_same_cells", xlsxwriter);
#else
  PrintFigure("export_xls_10000x15", exportTime, "ms");
  std::printf("libxlsxwriter_same_cells: not built (libxlsxwriter missing)\n");
#endif
}

}  // namespace

// The platform variable must be set before QApplication is constructed, which is when Qt reads it;
// a value already set by the caller is kept.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScratchDatabase scratch(ScratchDatabase::Tables::None);
  fillDatabase(scratch);
  auto db = scratch.open();
  QTemporaryDir dir;

  ListGrid grid;
  auto* model = new BenchModel;
  grid.setListModel(model);
  grid.setColumns(benchColumns());
  // Showing the grid and handling its first events here keeps the initial layout and paint out of
  // the first timing.
  grid.resize(1200, 800);
  grid.show();
  QApplication::processEvents();

  // Has to come first: it fills the model whose rows the hiding and export parts work on.
  benchLoad(*db, grid, *model);
  benchHiding(grid);
  benchExport(grid, dir);
  PrintFigure("peak_memory", PeakMemoryMiB(), "MiB");
  return 0;
}
