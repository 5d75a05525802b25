// The billing detail editor opened from the balance list's 請求額 cells: which
// gestures open it, for which patient and month, and how the row and the
// later months follow a save.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "balance_list_fixture.h"
#include "db/settings.h"
#include "screens/billing_detail/billing_detail_editor.h"

class DetailFromListTest : public BalanceListTest {
 protected:
  void SetUp() override {
    BalanceListTest::SetUp();
    exec("DELETE FROM PROVIDER");
  }

  BalanceListWindow& openShownList() {
    openList();
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  QPoint centreOf(const QString& columnId, int row) {
    const QModelIndex index = grid().model()->index(row - 1, grid().colFromId(columnId) - 1);
    return grid().visualRect(index).center();
  }

  void doubleClick(const QString& columnId, int row) {
    const QPoint point = centreOf(columnId, row);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, point);
  }

  void f2On(const QString& columnId, int row) {
    grid().setActiveCell(grid().colFromId(columnId), row);
    QTest::keyClick(&grid(), Qt::Key_F2);
  }

  // Runs `gesture`; when it opens the editor, `whileOpen` runs in it and the
  // editor is then closed past its close check if still open.  Returns the
  // ids of the rows the editor listed, or nothing when no editor opened.
  std::optional<QStringList> pick(const std::function<void()>& gesture,
                                  const std::function<void(BillingDetailEditor&)>& whileOpen = {}) {
    std::optional<QStringList> listed;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = qobject_cast<BillingDetailEditor*>(QApplication::activeModalWidget());
      if (!editor) return;
      poll.stop();
      listed.emplace();
      for (int row = 1; row <= editor->list()->maxRows(); ++row)
        listed->append(GetCellTextByID(*editor->list(), "id", row));
      if (whileOpen) whileOpen(*editor);
      if (editor->isVisible()) editor->done(QDialog::Rejected);
    });
    poll.start();
    gesture();
    // An editor that opened has been closed by now; give one that was not
    // expected the chance to show up.
    QTest::qWait(50);
    poll.stop();
    return listed;
  }

  static void typeAmount(BillingDetailEditor& editor, int row, const QString& amount) {
    ListGrid& grid = *editor.list();
    const QModelIndex index = grid.model()->index(row - 1, grid.colFromId("amount") - 1);
    grid.setActiveCell(index.column() + 1, row);
    QInputMethodEvent event;
    event.setCommitString(amount);
    QApplication::sendEvent(&grid, &event);
    QWidget* cellEditor = grid.indexWidget(index);
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClick(cellEditor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(index) == nullptr; }));
  }

  QList<QStringList> balances(int patientId) {
    return rows(QString("SELECT claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                        " WHERE patient_id=%1 ORDER BY claim_date")
                    .arg(patientId));
  }
};

// Only 請求額 opens the editor, with a double-click or F2, for the row's
// patient and the month of the rows shown, even after the month field was
// changed without a search.  Other columns and the header open nothing.
TEST_F(DetailFromListTest, BilledAmountOpensTheEditorForThePatientAndTheListsMonth) {
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  addSeikyu(10, 2, "2007/12/01", "3000");
  addSeikyu(11, 2, "2007/12/01", "2000");
  addSeikyu(12, 2, "2008/01/01", "900");
  addSeikyu(13, 1, "2007/12/01", "700");
  addBalance(1, "2007/12/01", "0", "700", "0", "700");
  addBalance(2, "2007/12/01", "0", "5000", "0", "5000");
  openShownList();
  window_->monthField()->setText("平成20年1月");
  const int row = rowOfPatient(2);
  ASSERT_GT(row, 0);

  struct Gesture {
    const char* what;
    std::function<void()> run;
    std::optional<QStringList> listed;
  };
  const QList<Gesture> gestures = {
      {"double-click on 請求額", [&] { doubleClick("billed", row); }, QStringList({"10", "11"})},
      {"F2 on 請求額", [&] { f2On("billed", row); }, QStringList({"10", "11"})},
      {"double-click on 利用者コード", [&] { doubleClick("patientCode", row); }, std::nullopt},
      {"double-click on 差引残高", [&] { doubleClick("balance", row); }, std::nullopt},
      {"F2 on 前月残高", [&] { f2On("previousBalance", row); }, std::nullopt},
      {"double-click on the header of 請求額",
       [&] {
         QHeaderView* header = grid().horizontalHeader();
         const QPoint point(header->sectionViewportPosition(grid().colFromId("billed") - 1) + 5,
                            header->height() / 2);
         QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
         QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, point);
       },
       std::nullopt},
  };
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.what);
    EXPECT_EQ(pick(gesture.run), gesture.listed);
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// A save recomputes the row and carries the change into the later months;
// closing without a save leaves the row and the ledger alone.
TEST_F(DetailFromListTest, ASaveRecomputesTheRowAndTheLaterMonths) {
  struct Ending {
    const char* what;
    bool save;
    QStringList rowAmounts;          // ZENZAN, SEIKYU, NYUKIN, KURIKOSHI
    QList<QStringList> balancesAfter;
  };
  const QList<QStringList> storedBalances = {{"2007/12/01", "1000", "5000", "2000", "4000"},
                                             {"2008/01/01", "4000", "3000", "0", "7000"}};
  const QList<Ending> endings = {
      {"saved", true, {"1000", "5200", "2000", "4200"},
       {{"2007/12/01", "1000", "5200", "2000", "4200"},
        {"2008/01/01", "4200", "3000", "0", "7200"}}},
      {"closed without saving", false, {"1000", "5000", "2000", "4000"}, storedBalances},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    for (const char* table : {"nyukin", "seikyu", "zandaka", "PATIENT"})
      exec(QString("DELETE FROM ") + table);
    addPatient({.id = 1});
    for (const QStringList& b : storedBalances) addBalance(1, b[0], b[1], b[2], b[3], b[4]);
    addSeikyu(1, 1, "2007/12/01", "3000");
    addSeikyu(2, 1, "2007/12/01", "2000");
    addSeikyu(3, 1, "2008/01/01", "3000");
    addNyukin(1, 1, "2007/12/01", "2000");
    openShownList();
    platform_.answers = {MsgAnswer::No};

    const auto listed = pick([&] { doubleClick("billed", 1); }, [&](BillingDetailEditor& editor) {
      typeAmount(editor, 1, "2500");
      editor.addButton()->click();
      typeAmount(editor, 3, "700");
      if (ending.save)
        editor.saveButton()->click();
      else
        editor.close();
      EXPECT_FALSE(editor.isVisible());
    });

    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(amounts(1), ending.rowAmounts);
    EXPECT_EQ(balances(1), ending.balancesAfter);
    EXPECT_EQ(rows("SELECT SUM(kingaku) FROM seikyu WHERE claim_date='2007/12/01'").value(0).value(0),
              ending.save ? "5200" : "5000");
  }
}

// The balances cannot follow the billed amounts: the rows and the balances
// are one write, so nothing of it is stored, the user is told why, and the
// row keeps showing the stored balance.
TEST_F(DetailFromListTest, AFailedRecomputeFailsTheWholeSave) {
  exec("CREATE EXCEPTION LEDGER_LOCKED 'ledger locked for the test'");
  auto dropException = qScopeGuard([this] { exec("DROP EXCEPTION LEDGER_LOCKED"); });
  exec("CREATE TRIGGER REFUSE FOR ZANDAKA BEFORE UPDATE AS"
       " BEGIN IF (OLD.CLAIM_DATE = '2008-01-01') THEN EXCEPTION LEDGER_LOCKED; END");
  auto dropTrigger = qScopeGuard([this] { exec("DROP TRIGGER REFUSE"); });
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "2000", "4000");
  addBalance(1, "2008/01/01", "4000", "3000", "0", "7000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  const QList<QStringList> storedBalances = balances(1);
  openShownList();
  platform_.answers = {MsgAnswer::No};  // 保存しますか？ after the failed 登録

  pick([&] { doubleClick("billed", 1); }, [&](BillingDetailEditor& editor) {
    typeAmount(editor, 1, "4500");
    editor.saveButton()->click();
  });

  EXPECT_EQ(rows("SELECT kingaku FROM seikyu WHERE seikyu_id=1"), QList<QStringList>({{"5000"}}));
  EXPECT_EQ(balances(1), storedBalances);
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "2000", "4000"}));
  ASSERT_EQ(platform_.messages.size(), 2);
  const ShownMessage& message = platform_.messages.first();
  EXPECT_EQ(message.icon, MsgIcon::Error);
  EXPECT_TRUE(message.text.startsWith("保存に失敗しました。\r\n")) << message.text.toStdString();
  EXPECT_TRUE(message.text.contains("ledger locked for the test")) << message.text.toStdString();
}

// Another workstation holds a later month's balance: the save gives up
// after the limit and says that another workstation is updating the data;
// the billed amounts, the balances and the row stay as stored.
TEST_F(DetailFromListTest, ARecomputeBlockedByAnotherWorkstationGivesUpWithTheReason) {
  using namespace std::chrono_literals;
  lockWaitLimitSetting() = 1s;
  auto restoreLimit = qScopeGuard([] { lockWaitLimitSetting() = 5s; });
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "2000", "4000");
  addBalance(1, "2008/01/01", "4000", "3000", "0", "7000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  const QList<QStringList> storedBalances = balances(1);
  openShownList();
  auto otherDesk = scratch_->open();
  Transaction held(*otherDesk);
  otherDesk->exec("UPDATE zandaka SET nyukin=0 WHERE claim_date='2008/01/01'");
  platform_.answers = {MsgAnswer::No};  // 保存しますか？ after the failed 登録

  QElapsedTimer timer;
  pick([&] { doubleClick("billed", 1); }, [&](BillingDetailEditor& editor) {
    typeAmount(editor, 1, "4500");
    timer.start();
    editor.saveButton()->click();
  });

  EXPECT_GE(timer.elapsed(), 1000);
  EXPECT_LT(timer.elapsed(), 5000) << "longer than the limit and a generous margin";
  EXPECT_EQ(rows("SELECT kingaku FROM seikyu WHERE seikyu_id=1"), QList<QStringList>({{"5000"}}));
  EXPECT_EQ(balances(1), storedBalances);
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "2000", "4000"}));
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages.first().text,
            "保存に失敗しました。\r\n"
            "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。");
}

// Another workstation raised November after the list was loaded, and
// December's opening balance with it: the save starts December from the
// balance stored when it is written, not from the list, and the row shows it.
TEST_F(DetailFromListTest, ASaveStartsFromThePreviousBalanceAsStoredWhenItIsWritten) {
  addPatient({.id = 1});
  addBalance(1, "2007/11/01", "0", "1000", "0", "1000");
  addBalance(1, "2007/12/01", "1000", "5000", "2000", "4000");
  addBalance(1, "2008/01/01", "4000", "3000", "0", "7000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  addSeikyu(2, 1, "2008/01/01", "3000");
  addNyukin(1, 1, "2007/12/01", "2000");
  openShownList();
  ASSERT_EQ(amounts(1), QStringList({"1000", "5000", "2000", "4000"}));
  {
    auto otherDesk = scratch_->open();
    Transaction transaction(*otherDesk);
    otherDesk->exec("UPDATE zandaka SET kurikoshi=1500 WHERE claim_date='2007/11/01'");
    otherDesk->exec("UPDATE zandaka SET zenzan=1500, kurikoshi=4500 WHERE claim_date='2007/12/01'");
    otherDesk->exec("UPDATE zandaka SET zenzan=4500, kurikoshi=7500 WHERE claim_date='2008/01/01'");
    transaction.commit();
  }

  pick([&] { doubleClick("billed", 1); }, [&](BillingDetailEditor& editor) {
    typeAmount(editor, 1, "5200");
    editor.saveButton()->click();
  });

  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/11/01", "0", "1000", "0", "1500"},
                                             {"2007/12/01", "1500", "5200", "2000", "4700"},
                                             {"2008/01/01", "4700", "3000", "0", "7700"}}));
  EXPECT_EQ(amounts(1), QStringList({"1500", "5200", "2000", "4700"}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}
