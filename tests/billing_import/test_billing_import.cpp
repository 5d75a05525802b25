// The import of ticked rows: the seikyu rows and balances it stores, the
// offsets of earlier billing months, the question, the messages and the
// ticks, and that a failed or cancelled import stores nothing, also when
// another workstation writes the same rows.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QScopeGuard>
#include <QThread>
#include <chrono>
#include <future>
#include <thread>

#include "billing_import_fixture.h"
#include "other_desk.h"
#include "db/settings.h"
#include "screens/common/up_down_arrows.h"
#include "screens/common/work_progress_dialog.h"

namespace {

const QString kOtherWorkstation =
    "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。";

}  // namespace

class BillingImportRowsTest : public BillingImportTest {
 protected:
  QStringList seikyu(int id, int patient, const QString& billing, const QString& service,
                     int type, const QString& provider, const QString& amount,
                     const QString& remarks) {
    return {QString::number(id), QString::number(patient), billing, service,
            QString::number(type), provider, amount, remarks};
  }
  QStringList zandaka(int patient, const QString& month, const QString& zenzan,
                      const QString& billed, const QString& paid, const QString& carried) {
    return {QString::number(patient), month, zenzan, billed, paid, carried};
  }
};

TEST_F(BillingImportRowsTest, FirstImportAndTheSameMonthAgain) {
  addPatient({.id = 1});
  addPatient({.id = 2, .familyKana = "よしだ"});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "8000", "1500");
  addBilling(2, "P1", "2007/12/01", "2007/11/01", "3000");
  addBalance(2, "2007/10/01", "0", "500", "0", "500");
  openScreen();

  pressImport();
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[0].text, "行が選択されていません。すべての行を取り込みますか？");
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Question);
  EXPECT_EQ(platform_.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(platform_.messages[1].text, "2件の請求情報を取り込みました。");
  EXPECT_EQ(platform_.messages[1].icon, MsgIcon::Information);
  EXPECT_EQ(column("tick"), QStringList({"0", "0"}));

  const QString dec = "2007/12/01", nov = "2007/11/01";
  const auto expectStored = [&] {
    EXPECT_EQ(seikyuRows(),
              QList<QStringList>({
                  seikyu(0, 1, dec, nov, 1, "P1", "8000", "平成19年11月提供分"),
                  seikyu(1, 1, dec, nov, 2, "P1", "1500", "平成19年11月自費分"),
                  seikyu(2, 2, dec, nov, 1, "P1", "3000", "平成19年11月提供分"),
              }));
    EXPECT_EQ(zandakaRows(), QList<QStringList>({
                                 zandaka(1, dec, "0", "9500", "0", "9500"),
                                 zandaka(2, "2007/10/01", "0", "500", "0", "500"),
                                 zandaka(2, dec, "500", "3000", "0", "3500"),
                             }));
  };
  expectStored();

  // Again: nothing is ticked any more, so the same question; the rows of the
  // first import are replaced by the same rows (ids count on from the
  // largest id left).
  pressImport();
  EXPECT_EQ(platform_.messages[2].text, "行が選択されていません。すべての行を取り込みますか？");
  EXPECT_EQ(platform_.messages[3].text, "2件の請求情報を取り込みました。");
  expectStored();
}

TEST_F(BillingImportRowsTest, EarlierBillingMonthsAreOffsetAndLaterOnesLeftAlone) {
  addPatient({.id = 1});
  addBilling(1, "P1", "2007/11/01", "2007/10/01", "8450");
  addBilling(1, "P1", "2007/12/01", "2007/10/01", "9000");
  const QString oct = "2007/10/01", nov = "2007/11/01", dec = "2007/12/01";

  openScreen("平成19年11月");
  pressImport();
  search("平成19年12月");
  pressImport();
  const QList<QStringList> afterDecember = {
      seikyu(0, 1, nov, oct, 1, "P1", "8450", "平成19年10月提供分"),
      seikyu(1, 1, dec, oct, 1, "P1", "-8450", "平成19年10月提供分(過去請求分取消)"),
      seikyu(2, 1, dec, oct, 1, "P1", "9000", "平成19年10月提供分"),
  };
  EXPECT_EQ(seikyuRows(), afterDecember);
  EXPECT_EQ(zandakaRows(), QList<QStringList>({
                               zandaka(1, nov, "0", "8450", "0", "8450"),
                               zandaka(1, dec, "8450", "550", "0", "9000"),
                           }));

  // November again, after December: December's rows stay, its balance
  // follows November's.
  search("平成19年11月");
  pressImport();
  EXPECT_EQ(seikyuRows(), afterDecember.mid(1) + QList<QStringList>({
      seikyu(3, 1, nov, oct, 1, "P1", "8450", "平成19年10月提供分")}));
  EXPECT_EQ(zandakaRows(), QList<QStringList>({
                               zandaka(1, nov, "0", "8450", "0", "8450"),
                               zandaka(1, dec, "8450", "550", "0", "9000"),
                           }));
}

TEST_F(BillingImportRowsTest, TwoProvidersOfOneServiceMonthBothOrOneTicked) {
  addPatient({.id = 1});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "1000");
  addBilling(1, "P2", "2007/12/01", "2007/11/01", "2000");
  openScreen();
  ASSERT_EQ(grid().maxRows(), 2);

  tick(1);
  tick(2);
  pressImport();
  EXPECT_EQ(platform_.messages[0].text, "選択中の行を取り込みますか？");
  QStringList providers;
  for (const QStringList& row : seikyuRows()) providers << row[5] + ":" + row[6];
  providers.sort();
  EXPECT_EQ(providers, QStringList({"P1:1000", "P2:2000"}));

  // Only P1 ticked: P2's rows of the service month go and do not come back.
  tick(rowOf(1, "P1"));
  pressImport();
  EXPECT_EQ(platform_.messages.last().text, "1件の請求情報を取り込みました。");
  ASSERT_EQ(seikyuRows().size(), 1);
  EXPECT_EQ(seikyuRows()[0][5], "P1");
  EXPECT_EQ(zandakaRows()[0][3], "1000");
  EXPECT_EQ(cell("tick", rowOf(1, "P2")), "0");
}

// The filter drops rows from the list: a ticked row stores the claim it
// shows, not that of the row read in its place; a claim that names no
// provider is stored under the empty provider.
TEST_F(BillingImportRowsTest, AFilteredListStoresTheClaimsOfTheRowsItShows) {
  addPatient({.id = 1, .familyKana = "あべ", .firstKana = "はなこ"});
  addPatient({.id = 2, .familyKana = "いとう", .firstKana = "はなこ"});
  addPatient({.id = 3, .familyKana = "いしだ", .firstKana = "はなこ"});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "1000");
  addBilling(2, QString(), "2007/12/01", "2007/10/01", "2000", "300");
  addBilling(3, "P3", "2007/12/01", "2007/11/01", "3000");
  window_ = std::make_unique<BillingImportWindow>();
  window_->kanaFilter()->setText("い");
  search("平成19年12月");
  ASSERT_EQ(column("patientId"), QStringList({"3", "2"}));

  tick(2);
  pressImport();
  EXPECT_EQ(platform_.messages.last().text, "1件の請求情報を取り込みました。");
  const QString dec = "2007/12/01", oct = "2007/10/01";
  EXPECT_EQ(seikyuRows(), QList<QStringList>({
                              seikyu(0, 2, dec, oct, 1, "", "2000", "平成19年10月提供分"),
                              seikyu(1, 2, dec, oct, 2, "", "300", "平成19年10月自費分"),
                          }));
  EXPECT_EQ(column("tick"), QStringList({"", "0"}));
}

TEST_F(BillingImportRowsTest, HandEnteredRowsStayAndZeroAmountsStillCount) {
  addPatient({.id = 1});
  // A claim whose amounts are all 0.
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "0", "0");
  exec("INSERT INTO seikyu VALUES (7, 1, '2007/12/01', '2007/11/01', 100, 'P1', 500, '手入力')");
  openScreen();
  pressImport();
  EXPECT_EQ(platform_.messages.last().text, "1件の請求情報を取り込みました。");
  EXPECT_EQ(seikyuRows(), QList<QStringList>({seikyu(7, 1, "2007/12/01", "2007/11/01", 100, "P1",
                                                     "500", "手入力")}));
  EXPECT_EQ(zandakaRows(),
            QList<QStringList>({zandaka(1, "2007/12/01", "0", "500", "0", "500")}));
}

TEST_F(BillingImportRowsTest, PaymentAndPreviousBalanceCarryIntoTheBalanceAndLaterMonths) {
  addPatient({.id = 1});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "12000");
  addBalance(1, "2007/12/01", "1000", "0", "5000", "-4000");
  addNyukin(0, 1, "2007/12/01", "5000");
  addBalance(1, "2008/02/01", "-4000", "300", "0", "-3700");
  openScreen();
  pressImport();
  EXPECT_EQ(zandakaRows(), QList<QStringList>({
                               zandaka(1, "2007/12/01", "1000", "12000", "5000", "8000"),
                               zandaka(1, "2008/02/01", "8000", "300", "0", "8300"),
                           }));
}

// The list holds the searched month's claims: they are stored under that
// month.  When the field has moved on (an arrow, a text that is not a date
// and became the current month) 取込 refuses and asks for a new search;
// with the field back on the searched month the import goes through.
TEST_F(BillingImportRowsTest, StoredUnderTheSearchedMonthAndRefusedWhenTheFieldShowsAnother) {
  addPatient({.id = 1});
  // A provider id that would end a quoted SQL text.
  addBilling(1, "P'1", "2007/12/01", "2007/11/01", "1000");
  openScreen();
  const QString refusal =
      "請求年月が一覧の月と違います。\r\n一覧は平成19年12月の請求額です。"
      "取り込む月で検索し直してください。";
  const QList<std::pair<const char*, std::function<void()>>> moves = {
      {"up arrow", [&] { window_->monthArrows()->upButton()->click(); }},
      {"down arrow", [&] { window_->monthArrows()->downButton()->click(); }},
      {"a text that is not a date", [&] { window_->monthField()->setText("あいう"); }},
      {"another month typed", [&] { window_->monthField()->setText("2008/01"); }},
  };
  for (const auto& [what, move] : moves) {
    SCOPED_TRACE(what);
    window_->monthField()->setText("平成19年12月");
    move();
    platform_.messages.clear();
    pressImport();
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_EQ(platform_.messages[0].text, refusal);
    EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(seikyuRows().isEmpty());
    EXPECT_TRUE(zandakaRows().isEmpty());
    platform_.answers.clear();
  }

  window_->monthField()->setText("H19/12/05");
  pressImport();
  EXPECT_EQ(seikyuRows(), QList<QStringList>({seikyu(0, 1, "2007/12/01", "2007/11/01", 1, "P'1",
                                                     "1000", "平成19年11月提供分")}));
  EXPECT_EQ(zandakaRows()[0][1], "2007/12/01");
}

TEST_F(BillingImportRowsTest, NoOrAnEmptyListStoresNothingAndSaysNothingMore) {
  openScreen();
  pressImport(MsgAnswer::Yes);
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].text, "行が選択されていません。すべての行を取り込みますか？");

  addPatient({.id = 1});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "1000");
  search("平成19年12月");
  tick(1);
  pressImport(MsgAnswer::No);
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[1].text, "選択中の行を取り込みますか？");
  EXPECT_EQ(cell("tick", 1), "1");
  EXPECT_TRUE(seikyuRows().isEmpty());
  EXPECT_TRUE(zandakaRows().isEmpty());
}

TEST_F(BillingImportRowsTest, FailureOnTheThirdOfFiveRowsStoresNothingAndKeepsEveryTick) {
  for (int id = 1; id <= 5; ++id) {
    addPatient({.id = id, .firstKana = QString("たろう%1").arg(id)});
    addBilling(id, "P1", "2007/12/01", "2007/11/01", QString::number(id * 100));
  }
  // An earlier import of the month, which the first pass deletes.
  exec("INSERT INTO seikyu VALUES (0, 4, '2007/12/01', '2007/11/01', 1, 'P1', 999, 'x')");
  addBalance(4, "2007/12/01", "0", "999", "0", "999");
  refuseSeikyuInserts("NEW.patient_id = 3");
  const auto before = std::make_pair(seikyuRows(), zandakaRows());

  openScreen();
  pressImport();
  allowSeikyuInserts();

  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[1].text, "更新中にエラーが発生しました。");
  EXPECT_EQ(platform_.messages[1].icon, MsgIcon::Error);
  EXPECT_EQ(platform_.messages[1].buttons, MsgButtons::Ok);
  EXPECT_EQ(std::make_pair(seikyuRows(), zandakaRows()), before);
  EXPECT_EQ(column("tick"), QStringList({"1", "1", "1", "1", "1"}));
}

// キャンセル on the progress dialog while the import of the last ticked row
// waits for a balance another workstation holds: the dialog (its own caption,
// its count in step with its bar) answers meanwhile, and once the wait is
// over the import rolls everything back without a word.
TEST_F(BillingImportRowsTest, CancelOnTheProgressRollsBackQuietly) {
  for (int id = 1; id <= 5; ++id) {
    addPatient({.id = id, .firstKana = QString("たろう%1").arg(id)});
    addBilling(id, "P1", "2007/12/01", "2007/11/01", "100");
  }
  addBalance(5, "2007/12/01", "0", "50", "0", "50");
  const auto before = std::make_pair(seikyuRows(), zandakaRows());
  openScreen();
  window_->setProgressDelay(0);
  tick(2);
  tick(4);
  tick(5);
  auto otherDesk = scratch_->open();
  auto held = std::make_unique<Transaction>(*otherDesk);
  otherDesk->exec("UPDATE zandaka SET nyukin=0 WHERE patient_id=5");

  QString caption, label;
  int barValue = -1, barMaximum = -1;
  QTimer canceller;
  QObject::connect(&canceller, &QTimer::timeout, [&] {
    auto* progress = window_->findChild<WorkProgressDialog*>();
    if (!progress || !progress->isVisible()) return;
    progress->showProgress();
    if (progress->bar()->value() < 2) return;
    caption = progress->windowTitle();
    label = progress->label()->text();
    barValue = progress->bar()->value();
    barMaximum = progress->bar()->maximum();
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    held.reset();  // the other workstation gives way
    canceller.stop();
  });
  canceller.start(10);
  pressImport();
  canceller.stop();

  EXPECT_EQ(caption, "取込中");
  EXPECT_EQ(label, "請求情報を取り込んでいます。\n(2 / 3 件)");
  EXPECT_EQ(barValue, 2);
  EXPECT_EQ(barMaximum, 3);
  EXPECT_EQ(platform_.messages.size(), 1);  // the question only
  EXPECT_EQ(std::make_pair(seikyuRows(), zandakaRows()), before);
  EXPECT_EQ(column("tick"), QStringList({"", "1", "", "1", "1"}));
}

// Another workstation holds an uncommitted change that the import has to
// wait for: the import gives up after the limit with the reason, stores
// nothing and keeps every tick; once the other side has committed, the same
// import goes through.
TEST_F(BillingImportRowsTest, AnImportBlockedByAnotherWorkstationGivesUpAndLaterGoesThrough) {
  const QList<std::pair<const char*, QString>> heldChanges = {
      {"the ticked patient's balance", "UPDATE zandaka SET nyukin=0 WHERE patient_id=2"},
      {"the ticked patient's earlier import", "DELETE FROM seikyu WHERE patient_id=2"},
      {"another patient's row with the next seikyu id",
       "INSERT INTO seikyu VALUES (8, 9, '2007/12/01', '2007/11/01', 100, 'P1', 1, 'y')"},
  };
  using namespace std::chrono_literals;
  lockWaitLimitSetting() = 1s;
  auto restoreLimit = qScopeGuard([] { lockWaitLimitSetting() = 5s; });
  for (int id = 1; id <= 3; ++id) {
    addPatient({.id = id, .firstKana = QString("たろう%1").arg(id)});
    addBilling(id, "P1", "2007/12/01", "2007/11/01", QString::number(id * 100));
  }

  for (const auto& [what, change] : heldChanges) {
    SCOPED_TRACE(what);
    exec("DELETE FROM seikyu");
    exec("DELETE FROM zandaka");
    // Patient 2's earlier import of the month, and the largest id, which
    // the import keeps.
    exec("INSERT INTO seikyu VALUES (6, 2, '2007/12/01', '2007/11/01', 1, 'P1', 999, 'x')");
    exec("INSERT INTO seikyu VALUES (7, 9, '2007/11/01', '2007/10/01', 100, 'P1', 1, 'x')");
    addBalance(2, "2007/12/01", "0", "999", "0", "999");
    const auto before = std::make_pair(seikyuRows(), zandakaRows());
    platform_.messages.clear();
    openScreen();
    tick(rowOf(1));
    tick(rowOf(2));
    auto otherDesk = scratch_->open();
    auto held = std::make_unique<Transaction>(*otherDesk);
    otherDesk->exec(change);

    QElapsedTimer timer;
    timer.start();
    pressImport();
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 5000) << "longer than the limit and a generous margin";
    ASSERT_EQ(platform_.messages.size(), 2);
    EXPECT_EQ(platform_.messages[1].text, "更新中にエラーが発生しました。\r\n" + kOtherWorkstation);
    EXPECT_EQ(platform_.messages[1].icon, MsgIcon::Error);
    EXPECT_EQ(std::make_pair(seikyuRows(), zandakaRows()), before);
    EXPECT_EQ(column("tick"), QStringList({"1", "1", ""}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    held->commit();
    pressImport();
    EXPECT_EQ(platform_.messages.last().text, "2件の請求情報を取り込みました。");
    EXPECT_EQ(column("tick"), QStringList({"0", "0", ""}));
    EXPECT_EQ(rows("SELECT patient_id, seikyu FROM zandaka ORDER BY patient_id"),
              QList<QStringList>({{"1", "100"}, {"2", "200"}}));
  }
}

// Another workstation stores a seikyu row with the id this import is about to
// take.  The import waits for it under the busy pointer, then runs once more
// in a new transaction, from the ticks as they were, with the ids after it;
// nobody is told.  The pointer says the program is busy but answering.
TEST_F(BillingImportRowsTest, AnIdTakenElsewhereWhileTheImportWaitsIsTakenAgainQuietly) {
  for (int id = 1; id <= 2; ++id) {
    addPatient({.id = id, .firstKana = QString("たろう%1").arg(id)});
    addBilling(id, "P1", "2007/12/01", "2007/11/01", QString::number(id * 100));
  }
  exec("INSERT INTO seikyu VALUES (7, 9, '2007/11/01', '2007/10/01', 100, 'P1', 1, 'x')");
  openScreen();

  // The other desk holds id 8 and commits once the import's row block waits
  // for it, past its first insert so that the id is certain to clash.
  OtherDeskCommitsWhenBlocked otherDesk(
      *scratch_, "INSERT INTO seikyu VALUES (8, 9, '2007/12/01', '2007/11/01', 100, 'P1', 1, 'y')",
      "InsertSeikyuRow", 200);
  pressImport();
  otherDesk.join();

  EXPECT_TRUE(otherDesk.sawTheWait());
  EXPECT_EQ(otherDesk.pointerWhileWaiting(), Qt::BusyCursor);
  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"行が選択されていません。すべての行を取り込みますか？",
                         "2件の請求情報を取り込みました。"}));
  EXPECT_EQ(column("tick"), QStringList({"0", "0"}));
  const QString dec = "2007/12/01", nov = "2007/11/01";
  EXPECT_EQ(seikyuRows(), QList<QStringList>({
                              seikyu(7, 9, nov, "2007/10/01", 100, "P1", "1", "x"),
                              seikyu(8, 9, dec, nov, 100, "P1", "1", "y"),
                              seikyu(9, 1, dec, nov, 1, "P1", "100", "平成19年11月提供分"),
                              seikyu(10, 2, dec, nov, 1, "P1", "200", "平成19年11月提供分"),
                          }));
  EXPECT_EQ(zandakaRows(), QList<QStringList>({
                               zandaka(1, dec, "0", "100", "0", "100"),
                               zandaka(2, dec, "0", "200", "0", "200"),
                           }));
}
