// The zero-row filter of the check box and the counts in the caption.

#include <QAccessible>
#include <QCheckBox>
#include <QTest>
#include <functional>

#include "balance_list_fixture.h"

TEST_F(BalanceListTest, AnEmptyListSaysThereIsNoBalanceData) {
  openList();
  const QString empty = CaptionBase("平成19年12月") + " - 残高データがありません";
  EXPECT_EQ(window_->windowTitle(), empty);
  window_->hideZeroRowsBox()->click();
  EXPECT_FALSE(window_->hideZeroRowsBox()->isChecked());
  EXPECT_EQ(window_->windowTitle(), empty);

  // Patients that the filter removes leave the list just as empty.
  addPatient({.id = 1, .code = "111"});
  window_->patientCodeFilter()->setText("222");
  window_->searchButton()->click();
  EXPECT_EQ(window_->windowTitle(), empty);
}

TEST_F(BalanceListTest, TickedBoxHidesExactlyTheRowsWhoseFourAmountsAreZero) {
  struct RowCase {
    const char* what;
    QStringList balance;  // zenzan, seikyu, nyukin, kurikoshi of 2007/12; empty: no row
    bool zero;
  };
  const QList<RowCase> cases = {
      {"no balance row", {}, true},
      {"all amounts 0", {"0", "0", "0", "0"}, true},
      {"paid off: balance 0, amounts not", {"1000", "0", "1000", "0"}, false},
      {"negative balance", {"-500", "0", "0", "-500"}, false},
      {"only billed", {"0", "300", "0", "300"}, false},
  };
  for (int i = 0; i < cases.size(); ++i) {
    addPatient({.id = i + 1, .firstKana = QString("た%1").arg(i)});
    const QStringList& b = cases[i].balance;
    if (!b.isEmpty()) addBalance(i + 1, "2007/12/01", b[0], b[1], b[2], b[3]);
  }
  openList();
  const QString base = CaptionBase("平成19年12月");
  auto expectHidden = [&](bool hideZeroRows) {
    for (int i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      const int row = rowOfPatient(i + 1);
      EXPECT_EQ(window_->IsZeroRow(row), cases[i].zero);
      EXPECT_EQ(hidden(row), hideZeroRows && cases[i].zero);
    }
  };
  expectHidden(true);
  EXPECT_EQ(window_->windowTitle(), base + " - 5件中 3件表示");

  window_->hideZeroRowsBox()->click();
  expectHidden(false);
  EXPECT_EQ(window_->windowTitle(), base + " - 5件中 5件表示");

  // The click names the month of the rows, not the one typed since.
  window_->monthField()->setText("平成20年1月");
  window_->hideZeroRowsBox()->click();
  expectHidden(true);
  EXPECT_EQ(window_->windowTitle(), base + " - 5件中 3件表示");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(grid().redraw());
}

TEST_F(BalanceListTest, AListOfZeroRowsShowsNoneButCountsAll) {
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  openList();
  EXPECT_EQ(grid().maxRows(), 2);
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + " - 2件中 0件表示");
}

// A load replaces the rows, and with them the hidden flags of the last load.
TEST_F(BalanceListTest, ALoadAppliesTheBoxToTheNewRows) {
  addPatient({.id = 1});
  addBalance(1, "2007/11/01", "0", "400", "0", "400");
  openList("平成19年10月");
  EXPECT_TRUE(hidden(1));
  search("平成19年12月");
  EXPECT_FALSE(hidden(1));
  EXPECT_EQ(amounts(1), QStringList({"400", "", "", "400"}));
  window_->hideZeroRowsBox()->click();
  search("平成19年10月");
  EXPECT_FALSE(hidden(1));
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年10月") + " - 1件中 1件表示");
}

// Box and list agree however the box changes: the mouse, Space, or a screen
// reader's toggle action (which neither clicks nor presses).
TEST_F(BalanceListTest, EveryWayOfTogglingTheBoxAppliesTheFilter) {
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  addBalance(2, "2007/12/01", "0", "700", "0", "700");
  openList();
  QCheckBox* box = window_->hideZeroRowsBox();
  const QList<std::pair<const char*, std::function<void()>>> ways = {
      {"accessibility toggle action",
       [box] {
         QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
             QAccessibleActionInterface::toggleAction());
       }},
      {"Space", [box] { QTest::keyClick(box, Qt::Key_Space); }},
      {"mouse", [box] { QTest::mouseClick(box, Qt::LeftButton); }},
  };
  const QString base = CaptionBase("平成19年12月");
  for (const auto& [way, toggle] : ways) {
    SCOPED_TRACE(way);
    for (int i = 0; i < 2; ++i) {
      const bool wasChecked = box->isChecked();
      toggle();
      ASSERT_NE(box->isChecked(), wasChecked);
      EXPECT_EQ(hidden(1), box->isChecked());
      EXPECT_FALSE(hidden(2));
      EXPECT_EQ(window_->windowTitle(), base + (box->isChecked() ? " - 2件中 1件表示" : " - 2件中 2件表示"));
    }
  }
}
