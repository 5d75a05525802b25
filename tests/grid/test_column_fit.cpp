// Whole texts in every list: after a load a column whose texts do not fit
// widens to its widest text of the shown rows, never below its set width;
// a double-click on a header's edge fits that column as a spreadsheet does.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyle>
#include <QTest>

#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "grid/redraw_off.h"
#include "grid_columns.h"

using namespace grid_test;

namespace {

class ColumnFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColumns(BalanceColumns());
    grid.resize(900, 300);
    for (int c = 1; c <= grid.maxCols(); ++c) setWidths << grid.columnWidth(c - 1);
  }

  // A load as the screens do it: rows written with redraw off.
  void load(const QList<QStringList>& rows, const QList<int>& hiddenRows = {}) {
    RedrawOff redrawOff(grid);
    grid.setMaxRows(0);
    grid.setMaxRows(rows.size());
    for (int r = 1; r <= rows.size(); ++r) {
      grid.setCellValue(kCode, r, rows[r - 1][0]);
      grid.setCellValue(kName, r, rows[r - 1][1]);
      grid.setCellValue(kZenzan, r, rows[r - 1][2]);
      grid.setRow(r);
      grid.setRowHidden(hiddenRows.contains(r));
    }
  }

  // Whether the cell shows its text whole: the delegate's text area is the
  // column less its margins, and a text wider than that is cut with "…".
  bool showsWhole(int col, int row) {
    const QString text = grid.gridModel()
                             ->data(grid.gridModel()->index(row - 1, col - 1), Qt::DisplayRole)
                             .toString();
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int room = grid.columnWidth(col - 1) - 2 * margin;
    return grid.fontMetrics().elidedText(text, Qt::ElideRight, room) == text;
  }
  int width(int col) { return grid.columnWidth(col - 1); }

  ListGrid grid;
  QList<int> setWidths;  // by column from 1: index col - 1
};

const QString kLongName = "長谷川原　美津子左衛門之助右衛門";

TEST_F(ColumnFitTest, ALoadWidensTheColumnsWhoseTextsDoNotFitAndNoOther) {
  load({{"C1", "山田　太郎", "1000"},
        {"C0000000000000000000002", kLongName, "-987,654,321,098"},
        {"C3", "鈴木　花子", ""}});
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(showsWhole(kCode, row));
    EXPECT_TRUE(showsWhole(kName, row));
    EXPECT_TRUE(showsWhole(kZenzan, row));
    EXPECT_TRUE(showsWhole(kKurikoshi, row));  // computed from 前月残高
  }
  EXPECT_GT(width(kName), setWidths[kName - 1]);
  EXPECT_GT(width(kCode), setWidths[kCode - 1]);
  EXPECT_GT(width(kZenzan), setWidths[kZenzan - 1]);
  EXPECT_GT(width(kKurikoshi), setWidths[kKurikoshi - 1]);
  // Columns with short texts keep their set widths.
  for (int col : {kCheck, kSeikyu, kNyukin})
    EXPECT_EQ(width(col), setWidths[col - 1]) << col;
  EXPECT_TRUE(grid.isColumnHidden(kPatId - 1));

  // The next load's texts are short: back to the set widths, never below.
  load({{"C1", "山", "1"}});
  for (int col = kCode; col <= kKurikoshi; ++col) EXPECT_EQ(width(col), setWidths[col - 1]) << col;
}

TEST_F(ColumnFitTest, HiddenRowsAndChangesOutsideALoadDoNotWiden) {
  load({{"C1", "山田　太郎", "1"}, {"C2", kLongName, "2"}}, {2});
  EXPECT_EQ(width(kName), setWidths[kName - 1]);
  // A single cell written between loads leaves the layout alone.
  grid.setCellValue(kName, 1, kLongName);
  EXPECT_EQ(width(kName), setWidths[kName - 1]);
}

// The edge of a column's header: its last pixels, in the header's
// coordinates.
QPoint headerEdge(ListGrid& grid, int col) {
  QHeaderView* header = grid.horizontalHeader();
  const int right = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) - 1;
  return {right, header->height() / 2};
}

TEST_F(ColumnFitTest, ADoubleClickOnAHeadersEdgeFitsThatColumn) {
  grid.show();
  load({{"C1", kLongName, "1"}, {"C2", "山田　太郎", "2"}}, {});
  // The user narrows the name column, then double-clicks its edge.
  grid.setColumnWidth(kName - 1, 30);
  ASSERT_FALSE(showsWhole(kName, 1));
  QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                     headerEdge(grid, kName));
  EXPECT_TRUE(showsWhole(kName, 1));
  const int fitted = width(kName);
  EXPECT_LT(fitted, grid.fontMetrics().horizontalAdvance(kLongName) + 30);

  // Texts shorter than the header: the column fits the header, as in a
  // spreadsheet, even below its set width.
  load({{"C1", "山", "1"}});
  grid.setColumnWidth(kCode - 1, 300);
  QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                     headerEdge(grid, kCode));
  EXPECT_EQ(width(kCode), grid.horizontalHeader()->sectionSizeHint(kCode - 1));
}

}  // namespace
