// One import end to end through the widgets: from the balance list to the
// import screen, a row ticked in the list, the import, the message, back to
// the balance list showing the billed amounts.

#include <QApplication>
#include <QCheckBox>
#include <QScopeGuard>
#include <QTest>

#include "billing_import_fixture.h"
#include "screens/balance_list/balance_list_window.h"

class ImportFromBalanceListTest : public BillingImportTest {};

TEST_F(ImportFromBalanceListTest, ImportedAmountsShowInTheReloadedBalanceList) {
  addPatient({.id = 1, .familyKana = "あべ"});
  addPatient({.id = 2, .familyKana = "いとう"});
  // The care amount and the self-pay amount become two seikyu rows, of claim types 1 and 2. The
  // balance list shows their sum: 8000 + 1500 = 9500.
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "8000", "1500");
  addBilling(2, "P1", "2007/12/01", "2007/11/01", "3000");
  // November's closing balance is what December carries over, so the expected December balance is
  // 700 + 9500 = 10200.
  addBalance(1, "2007/11/01", "0", "700", "0", "700");

  BalanceListWindow balanceList;
  balanceList.hideZeroRowsBox()->click();  // zero rows too
  balanceList.monthField()->setText("平成19年12月");
  balanceList.searchButton()->click();
  balanceList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&balanceList));
  ListGrid& balances = *balanceList.list();
  EXPECT_EQ(GetCellTextByID(balances, "billed", 1), "");

  bool sawScreen = false;
  // Queued before the click on the import button below, because that click opens a modal screen
  // and returns only once it is closed. The lambda runs inside the screen's own event loop.
  QTimer::singleShot(0, [&] {
    auto* screen = qobject_cast<BillingImportWindow*>(QApplication::activeModalWidget());
    if (!screen) return;
    // Closes the screen on each way out from here, also when the ASSERT below returns early.
    // Without it the modal loop would go on and the test would hang.
    const auto closeScreen = qScopeGuard([screen] { screen->closeButton()->click(); });
    sawScreen = true;
    ListGrid& list = *screen->list();
    EXPECT_EQ(screen->monthField()->text(), "平成19年12月");
    ASSERT_EQ(list.maxRows(), 2);
    // Tick patient 1's row with a click on its box.
    const QModelIndex box = list.model()->index(0, list.colFromId("tick") - 1);
    // The box must be scrolled into view first, or the click position could lie outside the
    // viewport.
    list.scrollTo(box);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(box).center());
    EXPECT_EQ(GetCellTextByID(list, "tick", 1), "1");
    screen->importButton()->click();
  });
  balanceList.importButton()->click();

  ASSERT_TRUE(sawScreen);
  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"選択中の行を取り込みますか？", "1件の請求情報を取り込みました。"}));
  EXPECT_EQ(GetCellTextByID(balances, "patientId", 1), "1");
  EXPECT_EQ(GetCellTextByID(balances, "previousBalance", 1), "700");
  EXPECT_EQ(GetCellTextByID(balances, "billed", 1), "9500");
  EXPECT_EQ(GetCellTextByID(balances, "balance", 1), "10200");
  // Patient 2's row was not ticked, so nothing is billed there.
  EXPECT_EQ(GetCellTextByID(balances, "billed", 2), "");
  EXPECT_EQ(seikyuRows(),
            QList<QStringList>({
                {"0", "1", "2007/12/01", "2007/11/01", "1", "P1", "8000", "平成19年11月提供分"},
                {"1", "1", "2007/12/01", "2007/11/01", "2", "P1", "1500", "平成19年11月自費分"},
            }));
  EXPECT_EQ(zandakaRows(), QList<QStringList>({{"1", "2007/11/01", "0", "700", "0", "700"},
                                               {"1", "2007/12/01", "700", "9500", "0", "10200"}}));
}
