// Typing into the list grid as a spreadsheet user does: keys, input-method
// commits, check boxes, the amount editor and the events the screens get.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <tuple>

#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "grid_columns.h"

using namespace grid_test;

namespace {

using EditEvent = std::tuple<int, int, int, bool>;   // col, row, mode, changed

// Drives a shown, focused ListGrid with synthetic keys, input-method commits and mouse clicks,
// then checks the stored cells, the cursor and the signals. A test usually places the cursor with
// at(), sends input to whatever widget holds the focus, and ends the edit with press(), which
// waits for the editor to close. The grid's signals are gathered in events and picked, which the
// tests compare with exact lists or with the last entry. Columns and rows count from 1 in the
// grid's own calls, but from 0 in the Qt model and view calls.
class GridEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColumns(BalanceColumns());
    grid.setMaxRows(3);
    for (int r = 1; r <= 3; ++r) {
      grid.setCellValue(kCode, r, QString("00%1").arg(r));
      grid.setCellValue(kName, r, QString("名前%1").arg(r));
      grid.setCellValue(kZenzan, r, 1000);
      grid.setCellValue(kNyukin, r, 300);
    }
    grid.resize(900, 300);
    grid.show();
    grid.activateWindow();
    // Input is sent to QApplication::focusWidget(), which is null until the window is active. A
    // failure here is fatal in SetUp, so the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    QObject::connect(&grid, &ListGrid::editModeChanged,
                     [this](int c, int r, int mode, bool changed) { events.emplace_back(c, r, mode, changed); });
    QObject::connect(&grid, &ListGrid::cellPicked, [this](int c, int r) { picked.emplace_back(c, r); });
  }

  bool editing() const { return grid.isEditing(); }
  // Null when the focus is on something other than a line edit, so tests assert editing() before
  // they use the result.
  QLineEdit* editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  void at(int col, int row) {
    grid.setActiveCell(col, row);
    // Cleared after the move, so that whatever the move itself reports, such as the closing of an
    // open editor, is not counted. The picked list is left as it is.
    events.clear();
  }
  // Each key goes where the keyboard focus is, as the first one opens the editor.
  void typeLatin(const QString& text) {
    // toLatin1() gives 0 for a character outside Latin-1, so Japanese or full-width text has to go
    // through commitText().
    for (QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
  // Japanese text arrives from the input method as a commit.
  void commitText(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent() delivers before it returns, so the event may live on the stack and the result
    // can be checked at once.
    QApplication::sendEvent(QApplication::focusWidget(), &event);
  }
  void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    // Waits up to a second for the editor to close. With key_keeps_editor set the condition holds
    // at once, for keys that are expected to leave the editor open. A failed ASSERT here leaves
    // this helper but not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editing() || key_keeps_editor; }, 1000));
  }
  QPoint centreOf(int col, int row) const {
    // The model counts from 0, hence the two subtractions. The point is in viewport coordinates,
    // so clicks must be sent to grid.viewport() and not to the grid.
    return grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
  }

  ListGrid grid;
  std::vector<EditEvent> events;
  std::vector<std::pair<int, int>> picked;
  // Set just before a key that should be refused and reset before the key that closes the editor;
  // left on, press() would no longer wait.
  bool key_keeps_editor = false;
};

TEST_F(GridEditingTest, TypingStartsEditingAndEnterCommitsAndMovesDown) {
  at(kName, 1);
  typeLatin("abc");
  ASSERT_TRUE(editing());
  EXPECT_EQ(editor()->text(), "abc") << "the first key replaces the old text";
  press(Qt::Key_Return);
  EXPECT_EQ(grid.cellText(kName, 1), "abc");
  // An edit is reported twice: mode 1 when the editor opens, with changed still false, and mode 0
  // when it closes, with the outcome.
  EXPECT_EQ(events, (std::vector<EditEvent>{{kName, 1, 1, false}, {kName, 1, 0, true}}));
  EXPECT_EQ(grid.activeRow(), 2);
  EXPECT_EQ(grid.activeCol(), kName);
}

TEST_F(GridEditingTest, CommittingTheSameTextReportsNoChange) {
  at(kName, 2);
  // The commit replaces the old text with an equal one, so the changed flag has to come from
  // comparing texts, not from the fact that something was typed.
  commitText("名前2");
  press(Qt::Key_Return);
  // back() on an empty vector is undefined, so the test stops here if nothing was reported.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (EditEvent{kName, 2, 0, false}));
}

TEST_F(GridEditingTest, EscapeCancelsTheEdit) {
  at(kName, 1);
  typeLatin("xyz");
  press(Qt::Key_Escape);
  EXPECT_EQ(grid.cellText(kName, 1), "名前1");
  EXPECT_EQ(events.back(), (EditEvent{kName, 1, 0, false}));
  // Unlike Enter, Escape leaves the cursor on its row.
  EXPECT_EQ(grid.activeRow(), 1);
}

TEST_F(GridEditingTest, TabCommitsAndMovesRightWithoutEditingTheNextCell) {
  at(kZenzan, 1);
  typeLatin("250");
  press(Qt::Key_Tab);
  EXPECT_EQ(grid.cellText(kZenzan, 1), "250");
  // The column to the right is a locked one, and Tab stops on it rather than skipping to the next
  // editable cell.
  EXPECT_EQ(grid.activeCol(), kSeikyu);
  EXPECT_FALSE(editing());
  EXPECT_EQ(events.back(), (EditEvent{kZenzan, 1, 0, true}));
}

TEST_F(GridEditingTest, InputMethodCommitOnTheViewStartsTheEditorWithItsText) {
  at(kName, 3);
  commitText("山田　花子");
  ASSERT_TRUE(editing());
  EXPECT_EQ(editor()->text(), "山田　花子");
  press(Qt::Key_Return);
  EXPECT_EQ(grid.cellText(kName, 3), "山田　花子");
  EXPECT_EQ(events.back(), (EditEvent{kName, 3, 0, true}));
}

TEST_F(GridEditingTest, LockedAndComputedCellsRefuseTyping) {
  // The balance column is computed: with 1000 carried over, nothing billed and 300 paid it reads
  // 700 before and after the typing. Both input routes are tried, since a key and a commit reach
  // the grid as different events.
  for (int col : {kCode, kSeikyu, kKurikoshi}) {
    at(col, 1);
    const QString before = grid.cellText(col, 1);
    typeLatin("9");
    commitText("９");
    EXPECT_FALSE(editing()) << col;
    EXPECT_EQ(grid.cellText(col, 1), before);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(grid.activeRow(), 1) << "typing on a locked cell does not jump to another row";
  }
}

// A screen says why such a cell takes nothing: each key and each commit is
// signalled with the cell; typing into a cell that takes it is not.
TEST_F(GridEditingTest, TypingOnACellThatTakesNoTypingIsSignalledWithTheCell) {
  std::vector<std::pair<int, int>> refused;
  QObject::connect(&grid, &ListGrid::typedIntoUneditableCell,
                   [&](int c, int r) { refused.emplace_back(c, r); });
  // Locks one cell of a column that otherwise takes typing, so row 1 of the same column can serve
  // as the counterexample below.
  grid.setCellLocked(kNyukin, 2, true);
  at(kNyukin, 2);
  typeLatin("9");
  commitText("９");
  EXPECT_FALSE(editing());
  EXPECT_EQ(refused, (std::vector<std::pair<int, int>>{{kNyukin, 2}, {kNyukin, 2}}));

  refused.clear();
  at(kNyukin, 1);
  typeLatin("9");
  EXPECT_TRUE(editing());
  press(Qt::Key_Escape);
  EXPECT_TRUE(refused.empty());
}

TEST_F(GridEditingTest, AmountEditorAcceptsWhatAPersonTypes) {
  // Full-width digits, grouping commas, a yen sign, a trailing 円 and △ for minus are all reduced
  // to a plain number. A fraction of zero, as in 3000.00, is dropped. The empty case must stay
  // last, because the balance check after the loop relies on the payment being empty.
  const std::pair<QString, QString> cases[] = {
      {"１，２３４", "1234"}, {"△500", "-500"}, {"-1,500", "-1500"}, {"￥3000", "3000"},
      {"¥1,500円", "1500"},   {"３０００円", "3000"}, {"3000.00", "3000"}, {"", ""}};
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed.toStdString());
    at(kNyukin, 1);
    // F2 opens the editor without typing a character, which is what lets the empty case be entered
    // at all.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(editing());
    editor()->clear();
    if (!typed.isEmpty()) commitText(typed);
    press(Qt::Key_Return);
    EXPECT_EQ(grid.cellText(kNyukin, 1), stored);
  }
  // 1000 + 0 - 0 = 1000; had the 3000 of the case before stayed, it would be -2000.
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "1000") << "the balance follows the emptied payment";
}

TEST_F(GridEditingTest, AmountEditorRefusesWhatIsNoAmountAndKeepsTheOldValue) {
  // A sign inside the number, nine digits and a non-zero fraction are refused as well as letters.
  // It is the value of the fraction that counts, not the decimal point: 3000.00 is accepted in the
  // test above.
  for (const QString typed : {"abc", "100000000", "12-3", "3000.5", "-0.01"}) {
    SCOPED_TRACE(typed.toStdString());
    at(kNyukin, 2);
    typeLatin(typed);
    key_keeps_editor = true;
    press(Qt::Key_Return);
    EXPECT_TRUE(editing()) << "Enter leaves the editor open on a refused amount";
    EXPECT_EQ(grid.activeRow(), 2);
    // Escape does close the editor, so press() has to wait again.
    key_keeps_editor = false;
    press(Qt::Key_Escape);
    EXPECT_EQ(grid.cellText(kNyukin, 2), "300");
    EXPECT_EQ(events.back(), (EditEvent{kNyukin, 2, 0, false}));
  }
  // A screen that ends the edit before acting (a button) is told it was
  // refused, and the text stays in the open editor to be mended.
  at(kNyukin, 2);
  typeLatin("12.5");
  EXPECT_FALSE(grid.commitOpenEditor());
  EXPECT_TRUE(editing());
  EXPECT_EQ(editor()->text(), "12.5");
  press(Qt::Key_Escape);
  EXPECT_EQ(grid.cellText(kNyukin, 2), "300");
  // Moving to another cell drops the refused text.
  at(kNyukin, 2);
  typeLatin("abc");
  grid.setActiveCell(kName, 3);
  EXPECT_FALSE(editing());
  EXPECT_EQ(grid.cellText(kNyukin, 2), "300");
}

TEST_F(GridEditingTest, AFractionOfAYenIsTakenOnlyWhereTheColumnAllowsIt) {
  QList<ColumnSpec> columns = BalanceColumns();
  // The list of specs counts from 0 and the column constants from 1. The same 12.5 is refused
  // while wholeYen has the value BalanceColumns() gives it.
  columns[kNyukin - 1].wholeYen = false;
  grid.setColumns(columns);
  at(kNyukin, 1);
  typeLatin("12.5");
  press(Qt::Key_Return);
  EXPECT_EQ(grid.cellText(kNyukin, 1), "12.5");
}

TEST_F(GridEditingTest, BalanceFollowsTypedPayments) {
  grid.setCellValue(kSeikyu, 1, 5000);
  at(kNyukin, 1);
  typeLatin("3000");
  press(Qt::Key_Return);
  // 1000 + 5000 - 3000 = 3000. cellText() gives the plain number and the model's display data the
  // grouped one.
  EXPECT_EQ(grid.cellText(kKurikoshi, 1), "3000");
  EXPECT_EQ(grid.model()->index(0, kKurikoshi - 1).data().toString(), "3,000");
}

TEST_F(GridEditingTest, CheckBoxTogglesWithAClickOrSpace) {
  at(kCheck, 1);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(kCheck, 1));
  EXPECT_EQ(grid.cellText(kCheck, 1), "1");
  // A tick has no editor, yet it is reported like a finished edit, with mode 0 and changed true.
  EXPECT_EQ(events.back(), (EditEvent{kCheck, 1, 0, true}));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(kCheck, 1));
  EXPECT_EQ(grid.cellText(kCheck, 1), "0");
  at(kCheck, 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(grid.cellText(kCheck, 2), "1");
  EXPECT_FALSE(editing());
}

TEST_F(GridEditingTest, LockedCheckBoxStaysAsItIs) {
  QList<ColumnSpec> columns = BalanceColumns();
  columns[kCheck - 1].locked = true;
  grid.setColumns(columns);
  at(kCheck, 1);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(kCheck, 1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // Still empty rather than "0": SetUp never writes this column, and an unset check cell reads as
  // empty text.
  EXPECT_EQ(grid.cellText(kCheck, 1), "");
  EXPECT_TRUE(events.empty());
}

TEST_F(GridEditingTest, DoubleClickPicksAnyCellLockedOnesToo) {
  for (auto [col, row] : {std::pair{kSeikyu, 2}, std::pair{kKurikoshi, 3}}) {
    const QPoint point = centreOf(col, row);
    // A real double-click starts with a single click. That click must pick nothing by itself, or
    // the list below would hold more than one entry for a cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, point);
  }
  EXPECT_EQ(picked, (std::vector<std::pair<int, int>>{{kSeikyu, 2}, {kKurikoshi, 3}}));
}

// F2 is the keyboard's double-click on every cell that cannot be typed into;
// on the others it opens the editor as usual.
TEST_F(GridEditingTest, F2PicksACellThatCannotBeTypedIntoAndEditsTheOthers) {
  for (auto [col, row] : {std::pair{kSeikyu, 2}, std::pair{kCode, 1}, std::pair{kKurikoshi, 3},
                          std::pair{kCheck, 1}}) {
    at(col, row);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_FALSE(editing()) << col;
  }
  EXPECT_EQ(picked, (std::vector<std::pair<int, int>>{
                        {kSeikyu, 2}, {kCode, 1}, {kKurikoshi, 3}, {kCheck, 1}}));
  // at() empties events but not picked.
  picked.clear();
  at(kNyukin, 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  EXPECT_TRUE(editing());
  EXPECT_TRUE(picked.empty());
  press(Qt::Key_Escape);
}

TEST_F(GridEditingTest, EnterOutsideAnEditorMovesDownPastHiddenRows) {
  // setRow() chooses the row that setRowHidden() acts on; it does not move the cursor, which at()
  // places afterwards.
  grid.setRow(2);
  grid.setRowHidden(true);
  at(kName, 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(grid.activeRow(), 3);
  EXPECT_FALSE(editing());
}

// Hiding the cursor's row: the cursor goes to the nearest shown row (below
// first at equal distance), or nowhere when every row is hidden, and typing
// edits only where it went.  With redraw on each row hidden moves it at once;
// with redraw off it moves once, when redraw comes back on.
TEST_F(GridEditingTest, HidingTheCursorsRowMovesTheCursorToTheNearestShownRow) {
  // Take {3, 4}. With redraw on, hiding 3 finds 2 and 4 equally near and takes 4, then hiding 4
  // leads to 5. With redraw off the search starts once from 3, where row 2 is one step away and
  // row 5 two, so it ends on 2.
  const struct {
    QList<int> hiddenRows;   // hidden in this order, the cursor on row 3
    int cursorRowRedrawOn;   // 0: none
    int cursorRowRedrawOff;
  } cases[] = {
      {{3}, 4, 4},
      {{3, 4}, 5, 2},
      {{3, 4, 5}, 2, 2},
      {{2, 3, 4}, 5, 5},
      {{1, 2, 3, 4, 5}, 0, 0},
  };
  for (const bool redrawOff : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "redraw off " << redrawOff << ", first hidden row "
                                      << c.hiddenRows.first() << ", count " << c.hiddenRows.size());
      // Dropping all rows also drops the hidden flags left by the previous case.
      grid.setMaxRows(0);
      grid.setMaxRows(5);
      at(kNyukin, 3);
      if (redrawOff) grid.setRedraw(false);
      for (int row : c.hiddenRows) {
        grid.setRow(row);
        grid.setRowHidden(true);
      }
      if (redrawOff) grid.setRedraw(true);
      const int cursorRow = redrawOff ? c.cursorRowRedrawOff : c.cursorRowRedrawOn;
      EXPECT_EQ(grid.activeRow(), cursorRow);
      EXPECT_EQ(grid.activeCol(), cursorRow ? kNyukin : 0);
      typeLatin("7");
      EXPECT_EQ(editing(), cursorRow != 0);
      if (editing()) press(Qt::Key_Escape);
      // Any edit reported must belong to the row the cursor ended on; with no cursor there must be
      // no event at all.
      EXPECT_TRUE(events.empty() || std::get<1>(events.front()) == cursorRow);
    }
  }
}

// However the cursor reaches a hidden row, no key edits it: no editor, no
// tick, no change reported.
TEST_F(GridEditingTest, NothingIsTypedIntoAHiddenRow) {
  for (const int row : {1, 2}) {
    grid.setRow(row);
    grid.setRowHidden(true);
  }
  at(kPatId, 3);
  grid.setActiveCell(kNyukin, 1);
  EXPECT_EQ(grid.activeRow(), 3) << "the cursor is not put on a hidden row";
  for (const int col : {kNyukin, kName, kCheck}) {
    // Calls the base class directly, because setActiveCell() will not go to a hidden row. Model
    // row 1 is grid row 2, hidden above.
    grid.QTableView::setCurrentIndex(grid.model()->index(1, col - 1));
    typeLatin("5");
    commitText("５");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_FALSE(editing()) << col;
  }
  EXPECT_EQ(grid.cellText(kNyukin, 2), "300");
  EXPECT_EQ(grid.cellText(kName, 2), "名前2");
  EXPECT_EQ(grid.cellText(kCheck, 2), "");
  EXPECT_TRUE(events.empty());

  // An editor whose row the model hides behind the grid's back commits nothing.
  at(kNyukin, 3);
  typeLatin("900");
  // The model's call counts from 0, so this hides grid row 3, the one being edited. Hiding through
  // the grid's own setRowHidden() commits the text instead, as the next test shows.
  grid.gridModel()->setRowHidden(2, true);
  press(Qt::Key_Return);
  EXPECT_EQ(grid.cellText(kNyukin, 3), "300");
  EXPECT_EQ(events.back(), (EditEvent{kNyukin, 3, 0, false}));
}

TEST_F(GridEditingTest, HidingTheRowBeingEditedKeepsWhatWasTyped) {
  at(kNyukin, 2);
  typeLatin("450");
  grid.setRow(2);
  grid.setRowHidden(true);
  EXPECT_FALSE(editing());
  EXPECT_EQ(grid.cellText(kNyukin, 2), "450");
  EXPECT_EQ(events.back(), (EditEvent{kNyukin, 2, 0, true}));
  // Rows 1 and 3 are equally near, and the one below wins.
  EXPECT_EQ(grid.activeRow(), 3);
}

TEST_F(GridEditingTest, SwitchingRedrawOffCommitsAnOpenEditor) {
  at(kNyukin, 1);
  typeLatin("800");
  grid.setRedraw(false);
  EXPECT_EQ(grid.cellText(kNyukin, 1), "800");
  EXPECT_EQ(events.back(), (EditEvent{kNyukin, 1, 0, true}));
  // The commit above has closed the editor, so this key would have to open a new one.
  typeLatin("5");
  EXPECT_FALSE(editing()) << "nothing can be typed while nothing is drawn";
  grid.setRedraw(true);
}

}  // namespace
