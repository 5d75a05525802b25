// The list grid's operations as code uses them: rows, cells, formulas, row
// data, hidden rows, the current and the active cell, and the redraw switch.
#include <gtest/gtest.h>

#include <QColor>
#include <QHeaderView>
#include <QDate>
#include <QSignalSpy>

#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "grid_columns.h"

using namespace grid_test;

namespace {

// Calls the grid's programming interface directly, without showing the window or sending input,
// and checks return values, cell texts and model signals. Tests start with the balance columns and
// no rows, so they create rows before writing. Two positions are kept apart: the current cell, set
// by setRow() and setCol() for calls such as setValue(), and the active cell, which is the user's
// cursor. Signal spies are created after the filling, so they count just the changes under test.
// Grid calls count from 1, while model indexes and inherited view calls count from 0.
class ListGridTest : public ::testing::Test {
 protected:
  void SetUp() override { grid.setColumns(BalanceColumns()); }

  // Rows 1..n with codes "C1".."Cn" and row data 10, 20, ...
  void fillRows(int n) {
    // The rows must exist first, because a write outside the grid is refused. Rows already there
    // are kept and overwritten.
    grid.setMaxRows(n);
    for (int r = 1; r <= n; ++r) {
      grid.setCellValue(kCode, r, QString("C%1").arg(r));
      grid.setRowData(r, 10 * r);
    }
  }
  QStringList codes() const {
    QStringList result;
    for (int r = 1; r <= grid.maxRows(); ++r) result << grid.cellText(kCode, r);
    return result;
  }

  ListGrid grid;
};

TEST_F(ListGridTest, RowCountAppendsAndDropsAtTheEnd) {
  fillRows(3);
  grid.setMaxRows(5);
  EXPECT_EQ(codes(), QStringList({"C1", "C2", "C3", "", ""}));
  grid.setMaxRows(2);
  EXPECT_EQ(codes(), QStringList({"C1", "C2"}));
  grid.setMaxRows(0);
  EXPECT_EQ(grid.maxRows(), 0);
  grid.setMaxRows(1);
  // Growing again gives a blank row; the dropped C1 does not come back.
  EXPECT_EQ(grid.cellText(kCode, 1), "");
  EXPECT_EQ(grid.maxCols(), 8);
}

TEST_F(ListGridTest, DeleteRowsMovesTheRowsBelowUpAndKeepsTheCount) {
  fillRows(5);
  grid.setRow(4);
  grid.setRowHidden(true);
  // Removes rows 2 and 3. Row 4 becomes row 2 with its code, its row data of 40 and its hidden
  // flag, and two blank rows fill up the end.
  grid.deleteRows(2, 2);
  EXPECT_EQ(codes(), QStringList({"C1", "C4", "C5", "", ""}));
  EXPECT_EQ(grid.rowData(2), 40);
  grid.setRow(2);
  EXPECT_TRUE(grid.rowHidden()) << "the hidden flag moves with its row";
  // isRowHidden() is the view's own call and counts from 0, so 1 means grid row 2. It is checked
  // apart from rowHidden() because the flag is kept by the grid and has to be passed on to the
  // view.
  EXPECT_TRUE(grid.isRowHidden(1)) << "and the view follows";
  grid.setRow(3);
  EXPECT_FALSE(grid.rowHidden());
  EXPECT_FALSE(grid.isRowHidden(2));
  EXPECT_EQ(grid.rowData(4), 0);
}

TEST_F(ListGridTest, MoneyCellsReadAsPlainNumbersAndShowGrouped) {
  struct Case {
    QVariant written;
    QString text;      // what reading the cell gives
    QString shown;     // what the grid displays
  };
  // The type written does not matter: numbers, plain text and full-width text with commas end as
  // the same kind of amount. The noise in 0.29000000000000004 is rounded away, and both empty text
  // and a null value leave the cell empty instead of 0.
  const Case cases[] = {
      {-1500, "-1500", "-1,500"},
      {QString("1500"), "1500", "1,500"},
      {1234567.0, "1234567", "1,234,567"},          // NUMERIC comes as a double
      {0.29000000000000004, "0.29", "0.29"},
      {QString("１，２３４"), "1234", "1,234"},
      {QString("-99999999"), "-99999999", "-99,999,999"},
      {QString(""), "", ""},
      {QVariant(), "", ""},
  };
  grid.setMaxRows(1);
  ListGridModel* model = grid.gridModel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written.toString().toStdString());
    ASSERT_TRUE(grid.setCellValue(kZenzan, 1, c.written));
    EXPECT_EQ(grid.cellText(kZenzan, 1), c.text);
    EXPECT_EQ(model->index(0, kZenzan - 1).data().toString(), c.shown);
  }
}

TEST_F(ListGridTest, MoneyCellRefusesTextThatIsNoAmountAndKeepsItsValue) {
  grid.setMaxRows(1);
  grid.setCellValue(kZenzan, 1, 700);
  EXPECT_FALSE(grid.setCellValue(kZenzan, 1, QString("abc")));
  // NaN is a double but no amount, so it is refused like the text before it, and the 700 stays.
  EXPECT_FALSE(grid.setCellValue(kZenzan, 1, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(grid.cellText(kZenzan, 1), "700");
}

TEST_F(ListGridTest, NegativeAmountsAreRedAndAmountsRightAligned) {
  grid.setMaxRows(1);
  grid.setCellValue(kZenzan, 1, -1);
  grid.setCellValue(kNyukin, 1, 5);
  const QModelIndex negative = grid.gridModel()->index(0, kZenzan - 1);
  const QModelIndex positive = grid.gridModel()->index(0, kNyukin - 1);
  EXPECT_EQ(negative.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // No colour at all is returned for a positive amount, which leaves the choice to the view's
  // palette.
  EXPECT_FALSE(positive.data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(positive.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(ListGridTest, TextCellsTakeValuesOfAnyKind) {
  struct Case {
    QVariant written;
    QString text;
  };
  // Text keeps its leading zeros, a date becomes yyyy/MM/dd and true becomes 1. The cases
  // overwrite one cell, so the null value at the end also shows that an earlier text is cleared.
  const Case cases[] = {
      {QString("0001"), "0001"},
      {QDate(1950, 1, 1), "1950/01/01"},
      {12, "12"},
      {2.5, "2.5"},
      {true, "1"},
      {QString("山田　太郎"), "山田　太郎"},
      {QVariant(), ""},
  };
  grid.setMaxRows(1);
  for (const Case& c : cases) {
    ASSERT_TRUE(grid.setCellValue(kName, 1, c.written));
    EXPECT_EQ(grid.cellText(kName, 1), c.text);
  }
}

TEST_F(ListGridTest, CheckCellsHoldOneOrZero) {
  grid.setMaxRows(1);
  EXPECT_EQ(grid.cellText(kCheck, 1), "");
  // A check cell has three readings, since empty text puts it back to unset, which is not the same
  // as "0".
  const std::pair<QVariant, QString> cases[] = {
      {true, "1"}, {false, "0"}, {QString("1"), "1"}, {0, "0"}, {QString(""), ""}};
  for (const auto& [written, text] : cases) {
    ASSERT_TRUE(grid.setCellValue(kCheck, 1, written));
    EXPECT_EQ(grid.cellText(kCheck, 1), text);
  }
  EXPECT_FALSE(grid.setCellValue(kCheck, 1, QString("maybe")));
}

TEST_F(ListGridTest, FormulaFollowsItsCellsAndCannotBeWritten) {
  grid.setMaxRows(2);
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "0") << "empty cells count as 0";
  grid.setCellValue(kZenzan, 1, 1000);
  grid.setCellValue(kSeikyu, 1, QString("5000"));
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "6000");

  // Created after the first amounts are written, so that the count covers the payment alone.
  QSignalSpy changed(grid.gridModel(), &QAbstractItemModel::dataChanged);
  grid.setCellValue(kNyukin, 1, 3000);
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "3000");
  // One signal must span both the payment and the balance; a range holding just the written cell
  // would leave the old balance on the screen.
  ASSERT_EQ(changed.count(), 1);
  const QModelIndex from = changed[0][0].toModelIndex();
  const QModelIndex to = changed[0][1].toModelIndex();
  EXPECT_TRUE(from.column() <= kKurikoshi - 1 && to.column() >= kKurikoshi - 1)
      << "the view must learn that the balance changed too";

  grid.setCellValue(kNyukin, 1, QString(""));
  // 1000 + 5000 - 0 = 6000, as an emptied payment counts as 0 again.
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "6000");
  EXPECT_DOUBLE_EQ(grid.cellFloat(kKurikoshi, 1), 6000.0);
  EXPECT_FALSE(grid.setCellValue(kKurikoshi, 1, 1));
  // The formula works within its own row, so row 2 is untouched by the amounts in row 1.
  EXPECT_EQ(grid.cellText(kKurikoshi, 2), "0");
}

TEST_F(ListGridTest, FormulaPastTheRangeOfMoneyShowsAnErrorInsteadOfThrowing) {
  grid.setMaxRows(1);
  // Each amount fits by itself, but their sum of 1,800,000,000,000,000 does not. The error is
  // worked out from the cells and not stored: cellFloat() reads it as 0, and the balance returns
  // once one amount is lowered.
  grid.setCellValue(kZenzan, 1, QString("900000000000000"));
  grid.setCellValue(kSeikyu, 1, QString("900000000000000"));
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "#NUM!");
  const QModelIndex shown = grid.gridModel()->index(0, kKurikoshi - 1);
  EXPECT_EQ(grid.gridModel()->data(shown, Qt::DisplayRole).toString(), "#NUM!");
  EXPECT_DOUBLE_EQ(grid.cellFloat(kKurikoshi, 1), 0.0);
  grid.setCellValue(kSeikyu, 1, QString("0"));
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "900000000000000");
}

TEST_F(ListGridTest, CurrentCellOperationsLeaveTheActiveCellAlone) {
  fillRows(3);
  grid.setActiveCell(kName, 1);
  // From here the current cell is row 3 of the payment column, while the active cell stays at row
  // 1 of the name column.
  grid.setRow(3);
  grid.setCol(kNyukin);
  EXPECT_EQ(grid.colId(), "NYUKIN");
  grid.setValue(2500);
  EXPECT_EQ(grid.text(), "2500");
  grid.setText("-10");
  EXPECT_EQ(grid.cellText(kNyukin, 3), "-10");
  grid.setRowHidden(true);
  EXPECT_TRUE(grid.rowHidden());
  EXPECT_TRUE(grid.isRowHidden(2)) << "the view hides it at once while redraw is on";
  EXPECT_EQ(grid.activeRow(), 1);
  EXPECT_EQ(grid.activeCol(), kName);
}

TEST_F(ListGridTest, ColumnsAreFoundByIdWithoutRegardToCase) {
  EXPECT_EQ(grid.colFromId("NYUKIN"), kNyukin);
  EXPECT_EQ(grid.colFromId("nyukin"), kNyukin);
  // An unknown or empty id gives 0 or less. Valid columns start at 1, so callers should test for >
  // 0 and not for one particular value.
  EXPECT_LE(grid.colFromId("PVD_ID"), 0);
  EXPECT_LE(grid.colFromId(""), 0);
  EXPECT_EQ(grid.columnSpec(kPatId).header, "PAT_ID");
  EXPECT_TRUE(grid.isColumnHidden(kPatId - 1));
}

TEST_F(ListGridTest, ColumnWidthsAreInCharactersOfTheFontButShowTheHeader) {
  const int charWidth = grid.fontMetrics().averageCharWidth();
  const auto headerWidth = [&](int col) {
    return grid.horizontalHeader()->fontMetrics().horizontalAdvance(grid.columnSpec(col).header);
  };
  // An average character width of 7 gives 7 * 12.58 = 88.06, so 88 pixels. The name column gets
  // its exact width, whereas the code column may be wider than its 10 characters to fit its
  // header.
  EXPECT_EQ(grid.columnWidth(kName - 1), qRound(charWidth * 12.58));
  EXPECT_GE(grid.columnWidth(kCode - 1), qRound(charWidth * 10.0));
  EXPECT_GT(grid.columnWidth(kCode - 1), headerWidth(kCode)) << "利用者コード is not cut";
  EXPECT_GE(grid.columnWidth(kZenzan - 1), grid.horizontalHeader()->defaultSectionSize());

  QFont larger = grid.font();
  larger.setPointSize(larger.pointSize() * 2);
  grid.setFont(larger);
  // The widths are worked out again when the font changes; otherwise the column would keep its old
  // pixel width.
  EXPECT_EQ(grid.columnWidth(kName - 1), qRound(grid.fontMetrics().averageCharWidth() * 12.58));
  EXPECT_GT(grid.columnWidth(kName - 1), qRound(charWidth * 12.58));
}

TEST_F(ListGridTest, RedrawOffBatchesEveryChangeIntoOneReset) {
  fillRows(3);
  ListGridModel* model = grid.gridModel();
  QSignalSpy cells(model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);

  grid.setRedraw(false);
  grid.setMaxRows(0);
  for (int r = 1; r <= 500; ++r) {
    grid.setMaxRows(r);
    grid.setCellValue(kCode, r, QString::number(r));
    grid.setCellValue(kNyukin, r, r);
    grid.setRow(r);
    grid.setRowHidden(r % 2 == 0);
  }
  grid.deleteRows(1, 1);
  // Adding, writing, hiding and deleting have all been done by now, and none of it has been
  // signalled.
  EXPECT_EQ(cells.count() + inserted.count() + removed.count() + resets.count(), 0);

  grid.setRedraw(true);
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(cells.count() + inserted.count() + removed.count(), 0);
  EXPECT_EQ(grid.model()->rowCount(), 500);
  // Deleting row 1 moved each row up by one, so row r holds what was written as r + 1: row 1 is
  // the former row 2 and hidden. Row 500 is the blank one added at the end and is left out.
  for (int r = 1; r <= 499; ++r) ASSERT_EQ(grid.isRowHidden(r - 1), (r + 1) % 2 == 0) << r;
}

TEST_F(ListGridTest, RedrawOffWithOnlyCellChangesSignalsOnce) {
  fillRows(100);
  QSignalSpy cells(grid.gridModel(), &QAbstractItemModel::dataChanged);
  QSignalSpy resets(grid.gridModel(), &QAbstractItemModel::modelReset);
  grid.setRedraw(false);
  for (int r = 10; r <= 20; ++r) grid.setCellValue(kNyukin, r, r);
  EXPECT_EQ(cells.count(), 0);
  grid.setRedraw(true);
  // Without a change of rows there is no reset, just one range that covers the written cells and
  // the balances depending on them. Grid rows 10 to 20 are model rows 9 to 19.
  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(cells.count(), 1);
  const QModelIndex from = cells[0][0].toModelIndex();
  const QModelIndex to = cells[0][1].toModelIndex();
  EXPECT_EQ(from.row(), 9);
  EXPECT_EQ(to.row(), 19);
  EXPECT_TRUE(from.column() <= kNyukin - 1 && to.column() >= kKurikoshi - 1);
}

TEST_F(ListGridTest, ActiveCellSurvivesAReloadWithRedrawOff) {
  fillRows(10);
  grid.setActiveCell(kNyukin, 7);
  grid.setRedraw(false);
  EXPECT_EQ(grid.activeRow(), 7);
  // The row of the active cell is gone for a while. Because redraw is off the position is kept,
  // and row 7 exists again among the 8 reloaded rows when redraw returns.
  grid.setMaxRows(0);
  fillRows(8);
  grid.setRedraw(true);
  EXPECT_EQ(grid.activeRow(), 7);
  EXPECT_EQ(grid.activeCol(), kNyukin);
  // The kept position must not hold the cursor back: an ordinary move works afterwards.
  grid.setActiveCell(kName, 2);
  EXPECT_EQ(grid.activeRow(), 2);
}

TEST_F(ListGridTest, OutOfRangeCellsReadEmptyAndRefuseWrites) {
  fillRows(2);
  EXPECT_EQ(grid.cellText(kCode, 3), "");
  EXPECT_EQ(grid.cellText(99, 1), "");
  // Rows and columns count from 1, so 0 is as far outside as a row past the end.
  EXPECT_EQ(grid.cellText(kCode, 0), "");
  EXPECT_FALSE(grid.setCellValue(kCode, 3, "x"));
  EXPECT_FALSE(grid.setCellValue(0, 1, "x"));
  // A missing row and a row without data both give 0, so the caller cannot tell them apart.
  EXPECT_EQ(grid.rowData(3), 0);
  EXPECT_DOUBLE_EQ(grid.cellFloat(kZenzan, 1), 0.0);
}

}  // namespace
