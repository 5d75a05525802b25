// 帳簿の点検 driven as a person does: opened from the balance list, the
// breaks listed with their counts, the repair asked for, refused and done.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "broken_ledger.h"
#include "scripted_platform.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/ledger_check/ledger_check_window.h"

// Drives the ledger check window against a ledger filled with known breaks, with message boxes
// answered by a scripted platform. Before each test the fixture fills the tables and makes a
// temporary folder for the repair's backup. One test reaches the window through the balance list's
// button and reads the listed breaks; the other two construct it directly and press repair. What
// the window reports is compared with what FindLedgerBreaks reads from the database, so a correct
// message over wrong data still fails.
class LedgerCheckScreen : public BrokenLedgerTest {
 protected:
  ScriptedPlatform platform_;
  void SetUp() override {
    BrokenLedgerTest::SetUp();
    addPatient({.id = kBilledSum, .code = QString("B-2"), .familyName = "佐藤",
                .firstName = QString("花子")});
    fillBrokenLedger();
    // A fatal failure in SetUp keeps the test body from running, so no repair starts without a
    // backup folder.
    ASSERT_TRUE(backupDir_.isValid());
  }

  QStringList listedRow(LedgerCheckWindow& screen, int row) {
    QStringList cells;
    for (const char* id : {"patientCode", "patientName", "month", "rule", "stored", "expected"})
      cells << GetCellTextByID(*screen.list(), id, row);
    return cells;
  }

  QTemporaryDir backupDir_;
};

TEST_F(LedgerCheckScreen, OpensFromTheBalanceListWithTheBreaksListed) {
  BalanceListWindow balanceList;
  balanceList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&balanceList));
  QPushButton* open = balanceList.checkButton();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "点検(&C)");

  // The screen checks the ledger as it opens, then waits for the user.
  bool sawScreen = false;
  // click() below does not return while the modal window is open, so the checks have to run from a
  // timer inside its event loop. The function rearms itself every 20 ms until the window is up and
  // its counts are filled in.
  std::function<void()> whenChecked = [&] {
    auto* screen = qobject_cast<LedgerCheckWindow*>(QApplication::activeModalWidget());
    if (!screen || screen->breakCountsLabel()->text().isEmpty()) {
      QTimer::singleShot(20, whenChecked);
      return;
    }
    // A failed ASSERT returns from this lambda early; the guard still sends Escape then, without
    // which the modal window would stay open and click() would never return.
    const auto closeScreen = qScopeGuard([screen] { QTest::keyClick(screen, Qt::Key_Escape); });
    sawScreen = true;
    EXPECT_EQ(screen->windowTitle(), "帳簿の点検");
    const auto expected = brokenLedgerBreaks();
    ASSERT_EQ(screen->list()->maxRows(), static_cast<int>(expected.size()));
    EXPECT_EQ(listedRow(*screen, 1),
              (QStringList{"B-2", "佐藤　花子", "平成19年10月", "1", "1000", "1200"}));
    EXPECT_EQ(GetCellTextByID(*screen->list(), "month", 6), "2007/10/15");
    EXPECT_EQ(GetCellTextByID(*screen->list(), "stored", 5), "");  // a missing row
    const QString counts = screen->breakCountsLabel()->text();
    EXPECT_TRUE(counts.startsWith("食い違い 14 件")) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QString("規則3 %1: 3 件").arg(LedgerRuleText(LedgerRule::PreviousBalance))))
        << counts.toStdString();
  };
  QTimer::singleShot(0, whenChecked);
  open->click();
  // Fails if click() returned without the checks having run, which would otherwise pass unnoticed.
  EXPECT_TRUE(sawScreen);
}

TEST_F(LedgerCheckScreen, RepairAfterTheQuestionLeavesOnlyRowsOffTheFirstDay) {
  LedgerCheckWindow screen;
  screen.setProgressDelay(0);
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
  ASSERT_TRUE(screen.CheckLedger());
  EXPECT_EQ(QDir::fromNativeSeparators(screen.backupFolderField()->text()), ProgramFolder());
  // Points the backup at the empty temporary folder, so that counting its files shows whether a
  // repair wrote one.
  screen.backupFolderField()->setText(backupDir_.path());

  // No: nothing is written, no file.
  platform_.answers = {MsgAnswer::No};
  screen.repairButton()->click();
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Question);
  EXPECT_TRUE(platform_.messages[0].text.startsWith(
      "7人の利用者の残高の行 11 行 (うち追加 2 行) を請求と入金から作り直します。"))
      << platform_.messages[0].text.toStdString();
  EXPECT_TRUE(platform_.messages[0].text.contains(backupDir_.path()));
  EXPECT_TRUE(QDir(backupDir_.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(FindLedgerBreaks(*db_), brokenLedgerBreaks());

  // Yes: repaired, the backup named, the list shows what remains.
  platform_.messages.clear();
  platform_.answers = {MsgAnswer::Yes};
  screen.repairButton()->click();
  // The question comes first and the result second, hence index 1 below.
  ASSERT_EQ(platform_.messages.size(), 2);
  const QStringList files = QDir(backupDir_.path()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(platform_.messages[1].text.startsWith("7人の利用者の 11 行を修復しました。"));
  EXPECT_TRUE(platform_.messages[1].text.contains(files[0]));
  // Of the 14 breaks 2 remain, the rows off the first day (rule 6), which the repair leaves in
  // place.
  EXPECT_TRUE(platform_.messages[1].text.contains("残った食い違い 2 件"));
  EXPECT_EQ(screen.list()->maxRows(), 2);
  EXPECT_EQ(GetCellTextByID(*screen.list(), "rule", 1), "6");
  EXPECT_EQ(FindLedgerBreaks(*db_).size(), 2u);
}

TEST_F(LedgerCheckScreen, ABackupFolderThatCannotBeWrittenMeansNoRepair) {
  LedgerCheckWindow screen;
  screen.setProgressDelay(0);
  // The parent folders do not exist in the fresh temporary folder, so no backup file can be
  // created there.
  screen.backupFolderField()->setText(QDir(backupDir_.path()).filePath("no/such/folder"));
  screen.repairButton()->click();
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[1].icon, MsgIcon::Error);
  EXPECT_TRUE(platform_.messages[1].text.startsWith(
      "修復前の値を保存できないため、修復しませんでした。"));
  // The error alone would not prove that nothing was written; the breaks in the database must
  // equal the initial ones.
  EXPECT_EQ(FindLedgerBreaks(*db_), brokenLedgerBreaks());
}
