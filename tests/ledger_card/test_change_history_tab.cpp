// The ledger card's tab 変更履歴: the patient's recorded changes, a payment
// typed into the balance list among them, narrowed by the card's period.
//
// The change history is only ever added to and the fixture's emptying of the
// tables is recorded too, so each test works on a patient of its own and
// looks at what its own steps added.

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "screen_ledger_fixture.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/ledger_card/ledger_card_window.h"

class ChangeHistoryTabTest : public ScreenLedgerTest {
 protected:
  void TearDown() override {
    card_.reset();
    LedgerTest::TearDown();
  }

  LedgerCardWindow& openCard(int patientId) {
    card_ = std::make_unique<LedgerCardWindow>();
    EXPECT_TRUE(card_->LoadCard(patientId));
    return *card_;
  }

  ListGrid& history() { return *card_->historyList(); }
  QStringList historyRow(int row) {
    QStringList values;
    for (const char* id : {"operation", "billingMonth", "description"})
      values << GetCellTextByID(history(), id, row);
    return values;
  }
  QStringList historyColumn(const QString& columnId) {
    QStringList values;
    for (int row = 1; row <= history().maxRows(); ++row)
      values << GetCellTextByID(history(), columnId, row);
    return values;
  }

  // Types the amount into the patient's 入金額 on the balance list of the
  // month, as a person does.
  void typePaymentOnList(int patientId, const QString& month, const QString& typed) {
    BalanceListWindow list;
    list.monthField()->setText(month);
    list.searchButton()->click();
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ListGrid& grid = *list.list();
    int row = 1;
    const QString id = QString::number(patientId);
    while (row <= grid.maxRows() && GetCellTextByID(grid, "patientId", row) != id) ++row;
    ASSERT_LE(row, grid.maxRows());
    grid.setActiveCell(grid.colFromId("paid"), row);
    QTest::keyClick(&grid, typed[0].toLatin1());
    const QModelIndex index = grid.currentIndex();
    QWidget* editor = grid.indexWidget(index);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(index) == nullptr; }));
  }

  std::unique_ptr<LedgerCardWindow> card_;
};

TEST_F(ChangeHistoryTabTest, APaymentTypedIntoTheListIsTheNewestEntry) {
  addPatient({.id = 41});
  addSeikyu(1, 41, "2007/12/01", "5000");
  addBalance(41, "2007/12/01", "0", "5000", "0", "5000");
  openCard(41);
  EXPECT_EQ(card_->tabs()->tabText(1), "変更履歴(&H)");
  const int before = history().maxRows();
  ASSERT_GE(before, 1);
  // The bill the test stored with SQL, under no operation of the program.
  EXPECT_EQ(historyRow(before),
            QStringList({"その他", "平成19年12月", "請求追加 5,000円（平成19年12月分）"}));

  typePaymentOnList(41, "平成19年12月", "3000");
  card_->ShowPeriod();

  ASSERT_EQ(history().maxRows(), before + 1);
  const QStringList newest = historyRow(before + 1);
  EXPECT_EQ(newest.mid(0, 2), QStringList({"入金入力", "平成19年12月"}));
  EXPECT_TRUE(newest[2].startsWith("入金追加 3,000円")) << newest[2].toStdString();
  EXPECT_TRUE(GetCellTextByID(history(), "workstation", before + 1).contains(" / "));
  EXPECT_FALSE(GetCellTextByID(history(), "changedAt", before + 1).isEmpty());
  // The newest entry is the selected one, as the newest month is.
  EXPECT_EQ(history().activeRow(), before + 1);
}

TEST_F(ChangeHistoryTabTest, ThePeriodNarrowsTheEntriesToItsBillingMonths) {
  addPatient({.id = 42});
  addSeikyu(2, 42, "2007/12/01", "5000");
  addSeikyu(3, 42, "2008/01/01", "6000");
  openCard(42);
  EXPECT_TRUE(historyColumn("billingMonth").contains("平成19年12月"));
  EXPECT_TRUE(historyColumn("billingMonth").contains("平成20年1月"));

  card_->fromField()->setText("平成20年1月");
  card_->ShowPeriod();

  EXPECT_GE(history().maxRows(), 1);
  EXPECT_EQ(historyColumn("billingMonth"), QStringList(history().maxRows(), "平成20年1月"));
}
