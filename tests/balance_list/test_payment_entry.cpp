// Payments typed into the NYUKIN column: what is stored in nyukin and
// zandaka, what the row shows, and that a failed save leaves nothing behind.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "balance_list_fixture.h"
#include "other_desk.h"
#include "db/settings.h"

namespace {

const QString kToday = QDate::currentDate().toString("yyyy/MM/dd");

}  // namespace

class PaymentEntryTest : public BalanceListTest {
 protected:
  BalanceListWindow& openShownList() {
    openList();
    window_->hideZeroRowsBox()->click();  // zero rows too
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  QModelIndex paidIndex(int row) {
    return grid().model()->index(row - 1, grid().colFromId("paid") - 1);
  }

  // Types into the patient's NYUKIN cell as a person does: the first key on
  // the list opens the editor, the rest goes to the editor, Return commits.
  // An empty text clears the cell instead (F2, select all, Backspace).
  void typePayment(int patientId, const QString& typed) {
    const int row = rowOfPatient(patientId);
    ASSERT_GT(row, 0);
    const QModelIndex index = paidIndex(row);
    grid().setActiveCell(index.column() + 1, row);
    if (typed.isEmpty())
      QTest::keyClick(&grid(), Qt::Key_F2);
    else
      QTest::keyClick(&grid(), typed[0].toLatin1());
    auto* editor = qobject_cast<QLineEdit*>(grid().indexWidget(index));
    ASSERT_NE(editor, nullptr);
    if (typed.isEmpty()) {
      editor->selectAll();
      QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(editor, typed.mid(1));
    }
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(index) == nullptr; }));
  }

  // Types where the cursor is, as a person who cannot see hidden rows does:
  // the first key goes to the list, the rest to the editor it opened.
  void typeAtCursor(const QString& typed) {
    QTest::keyClick(&grid(), typed[0].toLatin1());
    const QModelIndex index = grid().currentIndex();
    auto* editor = qobject_cast<QLineEdit*>(grid().indexWidget(index));
    if (!editor) return;
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(index) == nullptr; }));
  }

  QList<QStringList> payments(int patientId) {
    return rows(QString("SELECT nyukin_id, patient_id, claim_date, nyukin_date, provider_id,"
                        " kingaku, remarks FROM nyukin WHERE patient_id=%1 ORDER BY claim_date")
                    .arg(patientId));
  }

  QList<QStringList> balances(int patientId) {
    return rows(QString("SELECT claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                        " WHERE patient_id=%1 ORDER BY claim_date")
                    .arg(patientId));
  }
};

TEST_F(PaymentEntryTest, ATypedPaymentIsStoredAndCarriedIntoTheLaterMonths) {
  addPatient({.id = 1});
  addBalance(1, "2007/11/01", "0", "1000", "0", "1000");
  addBalance(1, "2007/12/01", "1000", "5000", "0", "6000");
  addBalance(1, "2008/01/01", "6000", "2000", "0", "8000");
  addBalance(1, "2008/03/01", "8000", "0", "500", "7500");
  addSeikyu(1, 1, "2007/12/01", "3000");
  addSeikyu(2, 1, "2007/12/01", "2000");
  addNyukin(10, 1, "2008/03/01", "500");
  openShownList();
  ASSERT_EQ(amounts(1), QStringList({"1000", "5000", "0", "6000"}));

  typePayment(1, "3000");

  EXPECT_EQ(payments(1), QList<QStringList>({{"11", "1", "2007/12/01", kToday, "NULL", "3000", ""},
                                             {"10", "1", "2008/03/01", "2008/03/01", "NULL", "500", ""}}));
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/11/01", "0", "1000", "0", "1000"},
                                             {"2007/12/01", "1000", "5000", "3000", "3000"},
                                             {"2008/01/01", "3000", "2000", "0", "5000"},
                                             {"2008/03/01", "5000", "0", "500", "4500"}}));
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "3000", "3000"}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(PaymentEntryTest, ANewAmountReplacesTheMonthsPaymentWithTheNextId) {
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  addNyukin(5, 2, "2007/11/01", "100");
  openShownList();

  typePayment(1, "3000");
  EXPECT_EQ(payments(1), QList<QStringList>({{"6", "1", "2007/12/01", kToday, "NULL", "3000", ""}}));
  // The replaced row held the largest id, so its id comes back.
  typePayment(1, "2000");
  EXPECT_EQ(payments(1), QList<QStringList>({{"6", "1", "2007/12/01", kToday, "NULL", "2000", ""}}));
  typePayment(2, "700");
  typePayment(1, "2500");
  EXPECT_EQ(payments(1), QList<QStringList>({{"8", "1", "2007/12/01", kToday, "NULL", "2500", ""}}));
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "0", "0", "2500", "-2500"}}));
  EXPECT_EQ(payments(2).size(), 2);
}

// 入金方法 beside 入金日 starts at 現金; a payment typed while it names
// another means is stored with that one, and typing it again as cash takes
// the other means away.
TEST_F(PaymentEntryTest, ThePaymentIsStoredWithTheMeansOfTheField) {
  addPatient({.id = 1});
  openShownList();
  QComboBox* means = window_->paymentMeansBox();
  EXPECT_EQ(means->currentText(), "現金");
  auto storedMeans = [&] {
    return rows("SELECT M.MEANS FROM NYUKIN N LEFT JOIN HOSEIKYU_PAYMENT_MEANS M"
                " ON M.NYUKIN_ID = N.NYUKIN_ID WHERE N.PATIENT_ID = 1");
  };
  means->setCurrentIndex(means->findText("振込"));
  typePayment(1, "3000");
  EXPECT_EQ(storedMeans(), QList<QStringList>({{"2"}}));
  means->setCurrentIndex(means->findText("現金"));
  typePayment(1, "2000");
  EXPECT_EQ(storedMeans(), QList<QStringList>({{"3"}}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(PaymentEntryTest, ClearingTheCellStoresAPaymentOfZero) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "3000", "3000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  addNyukin(0, 1, "2007/12/01", "3000");
  openShownList();

  typePayment(1, "");

  EXPECT_EQ(payments(1), QList<QStringList>({{"0", "1", "2007/12/01", kToday, "NULL", "0", ""}}));
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "0", "6000"}}));
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "0", "6000"}));
}

// Without a balance row for the month one is made, starting from the shown
// previous balance, or from 0 when there is none.  Ids start at 0.
TEST_F(PaymentEntryTest, AMonthWithoutABalanceRowGetsOne) {
  struct MissingRowCase {
    const char* what;
    QStringList earlierRow;   // 2007/10: zenzan, seikyu, nyukin, kurikoshi
    QString billed;           // seikyu of 2007/12, "" for none
    QStringList monthRow;     // zandaka of 2007/12 after typing 1000
  };
  const QList<MissingRowCase> cases = {
      {"no row at all", {}, "", {"2007/12/01", "0", "0", "1000", "-1000"}},
      {"an earlier month's balance",
       {"0", "2500", "0", "2500"}, "", {"2007/12/01", "2500", "0", "1000", "1500"}},
      {"billed but no balance row yet", {}, "700", {"2007/12/01", "0", "700", "1000", "-300"}},
  };
  for (int i = 0; i < cases.size(); ++i) {
    addPatient({.id = i + 1, .firstKana = QString("た%1").arg(i)});
    const QStringList& earlier = cases[i].earlierRow;
    if (!earlier.isEmpty())
      addBalance(i + 1, "2007/10/01", earlier[0], earlier[1], earlier[2], earlier[3]);
    if (!cases[i].billed.isEmpty()) addSeikyu(i, i + 1, "2007/12/01", cases[i].billed);
  }
  openShownList();
  for (int i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    typePayment(i + 1, "1000");
    const QList<QStringList> stored = balances(i + 1);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.last(), cases[i].monthRow);
    EXPECT_EQ(payments(i + 1).value(0).value(0), QString::number(i));
    const QStringList& month = cases[i].monthRow;
    EXPECT_EQ(amounts(rowOfPatient(i + 1)).mid(1), QStringList({month[2], month[3], month[4]}));
  }
}

TEST_F(PaymentEntryTest, LeavingTheCellUnchangedStoresNothing) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "3000", "3000");
  openShownList();

  typePayment(1, "3000");  // the same amount as shown
  const int row = rowOfPatient(1);
  const QModelIndex index = paidIndex(row);
  grid().setActiveCell(index.column() + 1, row);
  QTest::keyClick(&grid(), Qt::Key_F2);
  ASSERT_NE(grid().indexWidget(index), nullptr);
  QTest::keyClick(grid().indexWidget(index), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(index) == nullptr; }));

  EXPECT_TRUE(payments(1).isEmpty());
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "3000", "3000"}}));
}

// The list holds whole yen: a fraction is refused like any text that is no
// amount, the editor stays open on it, and Escape brings the old value back.
TEST_F(PaymentEntryTest, AFractionOfAYenIsRefusedAndNothingIsStored) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "1000", "5000");
  addNyukin(0, 1, "2007/12/01", "1000");
  openShownList();
  const QModelIndex index = paidIndex(rowOfPatient(1));
  grid().setActiveCell(index.column() + 1, index.row() + 1);

  QTest::keyClick(&grid(), '3');
  auto* editor = qobject_cast<QLineEdit*>(grid().indexWidget(index));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "000.5");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(grid().indexWidget(index), editor) << "the refused amount stays in the editor";
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(index) == nullptr; }));

  EXPECT_EQ(payments(1), QList<QStringList>({{"0", "1", "2007/12/01", "2007/12/01", "NULL", "1000", ""}}));
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "1000", "5000"}}));
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "1000", "5000"}));
}

TEST_F(PaymentEntryTest, ThePaymentBelongsToTheMonthOfTheListNotOfTheField) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "0", "5000", "0", "5000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  openShownList();
  window_->monthField()->setText("平成20年1月");

  typePayment(1, "4000");

  EXPECT_EQ(payments(1), QList<QStringList>({{"0", "1", "2007/12/01", kToday, "NULL", "4000", ""}}));
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "0", "5000", "4000", "1000"}}));
}

// A refund typed as a negative amount: the balance grows by it.
TEST_F(PaymentEntryTest, ANegativePaymentIsStoredAndCarried) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "0", "6000");
  addBalance(1, "2008/01/01", "6000", "0", "0", "6000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  openShownList();

  typePayment(1, "-500");

  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "-500", "6500"},
                                             {"2008/01/01", "6500", "0", "0", "6500"}}));
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "-500", "6500"}));
}

TEST_F(PaymentEntryTest, ARowPaidDownToZeroStaysVisibleUntilTheBoxIsClicked) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "0", "0", "200", "-200");
  openList();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const QString caption = window_->windowTitle();
  ASSERT_FALSE(hidden(1));

  typePayment(1, "");
  EXPECT_TRUE(window_->IsZeroRow(1));
  EXPECT_FALSE(hidden(1));
  EXPECT_EQ(window_->windowTitle(), caption);

  window_->hideZeroRowsBox()->click();
  window_->hideZeroRowsBox()->click();
  EXPECT_TRUE(hidden(1));
}

// The database refuses part of the save: nothing of it is kept, the user is
// told, and the cell shows the payment that is still stored.
TEST_F(PaymentEntryTest, AFailedSaveLeavesThePaymentAndTheBalancesAsTheyWere) {
  const QList<std::pair<const char*, QString>> refusals = {
      {"the payment row", "CREATE TRIGGER REFUSE FOR NYUKIN BEFORE INSERT AS"
                          " BEGIN EXCEPTION LEDGER_LOCKED; END"},
      {"the month's balance", "CREATE TRIGGER REFUSE FOR ZANDAKA BEFORE UPDATE AS"
                              " BEGIN IF (OLD.CLAIM_DATE = '2007-12-01') THEN"
                              " EXCEPTION LEDGER_LOCKED; END"},
      {"a later month", "CREATE TRIGGER REFUSE FOR ZANDAKA BEFORE UPDATE AS"
                        " BEGIN IF (OLD.CLAIM_DATE = '2008-01-01') THEN"
                        " EXCEPTION LEDGER_LOCKED; END"},
      // The months before it have been carried forward by then.
      {"a later month after a gap", "CREATE TRIGGER REFUSE FOR ZANDAKA BEFORE UPDATE AS"
                                    " BEGIN IF (OLD.CLAIM_DATE = '2008-03-01') THEN"
                                    " EXCEPTION LEDGER_LOCKED; END"},
  };
  exec("CREATE EXCEPTION LEDGER_LOCKED 'ledger locked for the test'");
  auto dropException = qScopeGuard([this] { exec("DROP EXCEPTION LEDGER_LOCKED"); });
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "1000", "5000");
  addBalance(1, "2008/01/01", "5000", "2000", "0", "7000");
  addBalance(1, "2008/03/01", "7000", "0", "0", "7000");
  addBalance(1, "2008/04/01", "7000", "0", "0", "7000");
  addSeikyu(1, 1, "2007/12/01", "5000");
  addNyukin(3, 1, "2007/12/01", "1000");
  const QList<QStringList> storedPayments = payments(1);
  const QList<QStringList> storedBalances = balances(1);

  for (const auto& [what, trigger] : refusals) {
    SCOPED_TRACE(what);
    exec(trigger);
    auto dropTrigger = qScopeGuard([this] { exec("DROP TRIGGER REFUSE"); });
    platform_.messages.clear();
    openShownList();

    typePayment(1, "3000");

    EXPECT_EQ(payments(1), storedPayments);
    EXPECT_EQ(balances(1), storedBalances);
    ASSERT_EQ(platform_.messages.size(), 1);
    const ShownMessage& message = platform_.messages.first();
    EXPECT_EQ(message.icon, MsgIcon::Error);
    EXPECT_EQ(message.caption, app::kTitle);
    EXPECT_TRUE(message.text.startsWith("入金額を保存できませんでした。\r\n"));
    EXPECT_TRUE(message.text.contains("ledger locked for the test")) << message.text.toStdString();
    EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "1000", "5000"}));
  }
}

// Rows hidden under the cursor, by the zero-row box or by a new search: the
// cursor moves to the nearest shown row, and what is typed next goes there,
// never to the patient the user can no longer see.
TEST_F(PaymentEntryTest, RowsHiddenByTheBoxTakeNoPayment) {
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});   // all zero
  addPatient({.id = 3, .firstKana = "う"});
  addBalance(1, "2007/12/01", "0", "100", "0", "100");
  addBalance(3, "2007/12/01", "0", "300", "0", "300");
  openShownList();
  grid().setActiveCell(grid().colFromId("paid"), rowOfPatient(2));
  window_->hideZeroRowsBox()->click();
  ASSERT_TRUE(hidden(rowOfPatient(2)));
  grid().setFocus(Qt::TabFocusReason);

  const int cursorRow = grid().activeRow();
  EXPECT_EQ(cursorRow, rowOfPatient(3)) << "the next shown row";
  EXPECT_EQ(grid().activeCol(), grid().colFromId("paid"));
  typeAtCursor("500");

  EXPECT_TRUE(payments(2).isEmpty());
  EXPECT_EQ(balances(2), QList<QStringList>());
  EXPECT_EQ(payments(3), QList<QStringList>({{"0", "3", "2007/12/01", kToday, "NULL", "500", ""}}));
  EXPECT_FALSE(hidden(grid().activeRow()));
}

TEST_F(PaymentEntryTest, RowsHiddenByASearchTakeNoPayment) {
  addPatient({.id = 1, .firstKana = "あ"});   // nothing before December
  addPatient({.id = 2, .firstKana = "い"});
  addBalance(1, "2007/12/01", "0", "100", "0", "100");
  addBalance(2, "2007/10/01", "0", "200", "0", "200");
  openList();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  grid().setActiveCell(grid().colFromId("paid"), rowOfPatient(1));

  search("平成19年11月");
  ASSERT_TRUE(hidden(rowOfPatient(1)));
  EXPECT_EQ(grid().activeRow(), rowOfPatient(2));
  typeAtCursor("500");

  EXPECT_TRUE(payments(1).isEmpty());
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "0", "100", "0", "100"}}));
  EXPECT_EQ(payments(2), QList<QStringList>({{"0", "2", "2007/11/01", kToday, "NULL", "500", ""}}));
  EXPECT_FALSE(hidden(grid().activeRow()));
}

// Alt+F while a payment is still being typed: the payment is stored first and
// the new list shows it.
TEST_F(PaymentEntryTest, ASearchWhileEditingStoresThePaymentBeforeReloading) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "0", "0", "1000");
  openShownList();
  const int row = rowOfPatient(1);
  const QModelIndex index = paidIndex(row);
  grid().setActiveCell(index.column() + 1, row);
  QTest::keyClick(&grid(), '6');
  ASSERT_NE(grid().indexWidget(index), nullptr);
  QTest::keyClicks(grid().indexWidget(index), "00");

  window_->searchButton()->click();

  EXPECT_EQ(payments(1), QList<QStringList>({{"0", "1", "2007/12/01", kToday, "NULL", "600", ""}}));
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "0", "600", "400"}}));
  EXPECT_EQ(amounts(rowOfPatient(1)), QStringList({"1000", "0", "600", "400"}));
}

// Closing the list while a payment is still being typed stores it first,
// whether by the close button or the window's close box; the event loop then
// ends with status 0.  (Quit signals: test_quit_signals.cpp, with the
// program in a process of its own.)
TEST_F(PaymentEntryTest, ClosingTheWindowWhileTypingStoresThePayment) {
  const QList<std::pair<const char*, std::function<void()>>> endings = {
      {"close button", [this] { window_->closeButton()->click(); }},
      {"close box", [this] { window_->close(); }},
  };
  for (int i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(endings[i].first);
    const int patientId = i + 1;
    addPatient({.id = patientId});
    openShownList();
    const QModelIndex index = paidIndex(rowOfPatient(patientId));
    grid().setActiveCell(index.column() + 1, index.row() + 1);
    QTest::keyClick(&grid(), '7');
    ASSERT_NE(grid().indexWidget(index), nullptr);
    QTest::keyClicks(grid().indexWidget(index), QString::number(patientId) + "0");

    QTimer::singleShot(0, endings[i].second);
    QTimer giveUp;
    giveUp.callOnTimeout([] { QApplication::exit(99); });
    giveUp.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_FALSE(window_->isVisible());
    const QString amount = "7" + QString::number(patientId) + "0";
    EXPECT_EQ(payments(patientId),
              QList<QStringList>({{QString::number(i), QString::number(patientId), "2007/12/01",
                                   kToday, "NULL", amount, ""}}));
    EXPECT_EQ(balances(patientId),
              QList<QStringList>({{"2007/12/01", "0", "0", amount, "-" + amount}}));
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// An amount the cell refuses keeps the window open when it is closed, as it
// keeps the cursor in the cell: the editor stays on the amount with the
// refusal's tip, nothing is stored, and Escape then lets the window close.
TEST_F(PaymentEntryTest, ClosingWithARefusedAmountKeepsTheWindowOpenOnIt) {
  const QList<std::pair<const char*, std::function<void()>>> endings = {
      {"close button", [this] { window_->closeButton()->click(); }},
      {"close box", [this] { window_->close(); }},
  };
  for (const auto& [what, close] : endings) {
    SCOPED_TRACE(what);
    SetUp();
    addPatient({.id = 1});
    addBalance(1, "2007/12/01", "1000", "5000", "0", "6000");
    openShownList();
    const QModelIndex index = paidIndex(rowOfPatient(1));
    grid().setActiveCell(index.column() + 1, index.row() + 1);
    QTest::keyClick(&grid(), '7');
    auto* editor = qobject_cast<QLineEdit*>(grid().indexWidget(index));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "00000000");

    close();

    EXPECT_TRUE(window_->isVisible()) << "the window stays open";
    EXPECT_EQ(grid().indexWidget(index), editor) << "the refused amount stays in its editor";
    EXPECT_EQ(editor->text(), "700000000");
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "-99,999,999 から 99,999,999 までの金額を円単位で入力してください。");
    EXPECT_TRUE(payments(1).isEmpty());
    EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "0", "6000"}}));

    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(index) == nullptr; }));
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(payments(1).isEmpty());
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// Another workstation holds an uncommitted change of the same patient and
// month: the payment waits no longer than the limit, then gives up with its
// own message, keeps nothing and shows what is stored; once the other side
// has committed, the same payment goes through.
TEST_F(PaymentEntryTest, APaymentBlockedByAnotherWorkstationGivesUpAndLaterGoesThrough) {
  const QList<std::pair<const char*, QString>> heldChanges = {
      {"its payment with the next id",
       "INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,kingaku,remarks)"
       " VALUES (4,1,'2007/12/01','2007/12/20',200,'')"},
      {"the month's balance", "UPDATE zandaka SET nyukin=0 WHERE patient_id=1"},
  };
  using namespace std::chrono_literals;
  lockWaitLimitSetting() = 1s;
  auto restoreLimit = qScopeGuard([] { lockWaitLimitSetting() = 5s; });

  for (const auto& [what, change] : heldChanges) {
    SCOPED_TRACE(what);
    SetUp();  // each case on emptied tables
    addPatient({.id = 1});
    addBalance(1, "2007/12/01", "1000", "5000", "0", "6000");
    addSeikyu(1, 1, "2007/12/01", "5000");
    addNyukin(3, 2, "2007/11/01", "100");  // another patient's: the next id is 4
    platform_.messages.clear();
    openShownList();
    auto otherDesk = scratch_->open();
    auto held = std::make_unique<Transaction>(*otherDesk);
    otherDesk->exec(change);

    QElapsedTimer timer;
    timer.start();
    typePayment(1, "3000");
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 5000) << "longer than the limit and a generous margin";

    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(platform_.messages[0].text,
              "入金額を保存できませんでした。\r\n"
              "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。");
    EXPECT_TRUE(payments(1).isEmpty());
    EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "0", "6000"}}));
    EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "", "6000"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    held->commit();
    platform_.messages.clear();
    typePayment(1, "3000");
    EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();
    EXPECT_EQ(payments(1), QList<QStringList>({{"4", "1", "2007/12/01", kToday, "NULL", "3000", ""}}));
    EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "1000", "5000", "3000", "3000"}}));
    window_.reset();
  }
}

// Two desks press Enter at the same moment: the other desk's payment holds the
// next id while this desk's waits for it under the wait pointer; the other
// desk commits, and this payment is stored with the id after it, without a
// message.
TEST_F(PaymentEntryTest, APaymentWhoseIdIsTakenWhileItWaitsIsStoredWithTheNextId) {
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  addNyukin(3, 2, "2007/11/01", "100");
  openShownList();

  // The other desk holds id 4 and commits once this desk's insert waits for it.
  OtherDeskCommitsWhenBlocked otherDesk(
      *scratch_,
      "INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,kingaku,remarks)"
      " VALUES (4,2,'2007/12/01','2007/12/20',200,'')",
      "INSERT INTO nyukin");
  typePayment(1, "3000");
  otherDesk.join();

  EXPECT_TRUE(otherDesk.sawTheWait());
  EXPECT_EQ(otherDesk.pointerWhileWaiting(), Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();
  EXPECT_EQ(payments(1), QList<QStringList>({{"5", "1", "2007/12/01", kToday, "NULL", "3000", ""}}));
  EXPECT_EQ(payments(2).size(), 2);
  EXPECT_EQ(balances(1), QList<QStringList>({{"2007/12/01", "0", "0", "3000", "-3000"}}));
}

// Another workstation changes the balance this month starts from after the
// list was loaded: the payment starts from the balance as stored when it is
// written (the month's own zenzan when its row has one, else the latest
// earlier month's carry, else 0), never from the stale screen, and the row
// shows it.
TEST_F(PaymentEntryTest, APaymentStartsFromThePreviousBalanceAsStoredWhenItIsWritten) {
  struct Case {
    const char* what;
    QList<QStringList> storedBalances;   // month, zenzan, seikyu, nyukin, kurikoshi
    QString shownPreviousBalance;                 // at load
    QString otherDesk;                   // run and committed on a second connection
    QStringList december;                // the month's row after the payment of 3000
    QString previousBalanceAfter;                 // shown after the payment
  };
  const QList<Case> cases = {
      {"the month's row, its zenzan raised with November",
       {{"2007/11/01", "0", "1000", "0", "1000"}, {"2007/12/01", "1000", "5000", "0", "6000"}},
       "1000",
       "UPDATE zandaka SET kurikoshi=1500 WHERE claim_date='2007/11/01';"
       " UPDATE zandaka SET zenzan=1500, kurikoshi=6500 WHERE claim_date='2007/12/01'",
       {"2007/12/01", "1500", "5000", "3000", "3500"}, "1500"},
      {"no row for the month, November raised",
       {{"2007/11/01", "0", "1000", "0", "1000"}},
       "1000",
       "UPDATE zandaka SET kurikoshi=1200 WHERE claim_date='2007/11/01'",
       {"2007/12/01", "1200", "0", "3000", "-1800"}, "1200"},
      {"an opening balance in the patient's first row stays",
       {{"2007/12/01", "800", "5000", "0", "5800"}},
       "800",
       "",
       {"2007/12/01", "800", "5000", "3000", "2800"}, "800"},
      {"no earlier row until another desk stores one",
       {},
       "",
       "INSERT INTO zandaka VALUES ('2007/10/01', 1, 0, 700, 0, 700)",
       {"2007/12/01", "700", "0", "3000", "-2300"}, "700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"nyukin", "seikyu", "zandaka", "PATIENT"})
      exec(QString("DELETE FROM ") + table);
    addPatient({.id = 1});
    for (const QStringList& b : c.storedBalances) addBalance(1, b[0], b[1], b[2], b[3], b[4]);
    // The month's billed amount as its seikyu rows hold it.
    const QString billed = c.december.value(2);
    if (billed != "0") addSeikyu(1, 1, "2007/12/01", billed);
    openShownList();
    ASSERT_EQ(amounts(1).value(0), c.shownPreviousBalance);

    if (!c.otherDesk.isEmpty()) {
      auto otherDesk = scratch_->open();
      Transaction transaction(*otherDesk);
      for (const QString& statement : c.otherDesk.split("; ")) otherDesk->exec(statement);
      transaction.commit();
    }
    typePayment(1, "3000");

    const QList<QStringList> stored = balances(1);
    QStringList december;
    for (const QStringList& b : stored)
      if (b.value(0) == "2007/12/01") december = b;
    EXPECT_EQ(december, c.december);
    EXPECT_EQ(amounts(1).value(0), c.previousBalanceAfter);
    EXPECT_TRUE(platform_.messages.isEmpty());
  }
}

// The save fails, and so does the reading of the stored payment that should
// replace the typed one: the one message says both, and the cell shows the
// amount from before the edit.
TEST_F(PaymentEntryTest, WhenEvenTheStoredPaymentCannotBeReadTheMessageSaysSo) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "1000", "5000", "1000", "5000");
  addNyukin(3, 1, "2007/12/01", "1000");
  openShownList();
  platform_.messages.clear();
  const QString path = dbSettings().Path;
  dbSettings().Path += ".missing";  // no connection from now on
  auto restore = qScopeGuard([&] { dbSettings().Path = path; });

  typePayment(1, "3000");

  ASSERT_EQ(platform_.messages.size(), 1);
  const QString text = platform_.messages.first().text;
  EXPECT_TRUE(text.startsWith("入金額を保存できませんでした。\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\r\n保存されている入金額を読み込めなかったため、入力前の金額を表示しています: "))
      << text.toStdString();
  EXPECT_EQ(amounts(1), QStringList({"1000", "5000", "1000", "5000"}));
}
