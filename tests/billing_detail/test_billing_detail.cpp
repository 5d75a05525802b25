// The billing detail editor driven as a person does, shown modally as the
// balance list shows it: what it lists, what a save writes to seikyu, and
// when closing asks before typed changes are lost.

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app_info.h"
#include "db/settings.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "closed_months.h"
#include "screen_ledger_fixture.h"
#include "screens/billing_detail/billing_detail_editor.h"

namespace {

const QString kToday = QDate::currentDate().toString("yyyy/MM/dd");
const QDate kDecember2007(2007, 12, 1);
const QString kSaveQuestion = "変更が保存されていません。\r\n保存しますか？";
const QString kSaveFailed = "保存に失敗しました。";
const QString kCloseAnyway = "変更が保存されませんでした。\r\nこのまま閉じてよろしいですか？";

}  // namespace

class BillingDetailTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    exec("DELETE FROM PROVIDER");
  }

  void TearDown() override {
    form_.reset();
    LedgerTest::TearDown();
  }

  void addProvider(const QString& id, const QString& name) {
    exec(QString("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('%1', '%2')").arg(id, name));
  }

  struct Row {
    int id;
    int patientId = 1;
    QString month = "2007/12/01";
    QString target = "2007/11/01";
    int type = 1;
    QString provider = "P1";
    QString amount = "5000";
    QString remarks = "平成19年11月提供分";
  };
  void addRow(const Row& r) {
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%4',%5,'%6',%7,'%8')")
             .arg(r.id)
             .arg(r.patientId)
             .arg(r.month, r.target)
             .arg(r.type)
             .arg(r.provider, r.amount, QString(r.remarks).replace("'", "''")));
  }

  QList<QStringList> stored() {
    return rows("SELECT seikyu_id, patient_id, claim_date, target_date, claim_type, provider_id,"
                " kingaku, remarks FROM seikyu ORDER BY seikyu_id");
  }

  // Loads the editor as the balance list does and shows it with EditDetails;
  // `whileOpen` runs once it is the modal window.  Whatever the script leaves
  // open is closed past the close check.  Returns EditDetails's result.
  bool edit(const std::function<void()>& whileOpen, int patientId = 1,
            const QDate& month = kDecember2007) {
    form_ = std::make_unique<BillingDetailEditor>();
    form_->LoadDetails(patientId, "", month);
    shownModally_ = false;
    leftOpen_ = false;
    QTimer::singleShot(0, form_.get(), [&] {
      shownModally_ = QApplication::activeModalWidget() == form_.get();
      whileOpen();
      if (form_->isVisible()) {
        leftOpen_ = true;
        form_->done(QDialog::Rejected);
      }
    });
    return form_->EditDetails();
  }

  ListGrid& grid() { return *form_->list(); }
  QString cell(const QString& columnId, int row) { return GetCellTextByID(grid(), columnId, row); }
  QStringList column(const QString& columnId) {
    QStringList values;
    for (int row = 1; row <= grid().maxRows(); ++row) values << cell(columnId, row);
    return values;
  }
  QList<int> states() {
    QList<int> values;
    for (int row = 1; row <= grid().maxRows(); ++row) values << form_->lineState(row);
    return values;
  }
  bool hidden(int row) {
    grid().setRow(row);
    return grid().rowHidden();
  }
  void closeBox() { form_->close(); }
  void cursorTo(const QString& columnId, int row) { grid().setActiveCell(grid().colFromId(columnId), row); }

  // Text arrives as an input method's commit, as Japanese does; the editor
  // opens with it.  `commit` false leaves the editor open.
  void type(const QString& columnId, int row, const QString& text, bool commit = true) {
    const QModelIndex index = grid().model()->index(row - 1, grid().colFromId(columnId) - 1);
    cursorTo(columnId, row);
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&grid(), &event);
    QWidget* editor = grid().indexWidget(index);
    ASSERT_NE(editor, nullptr);
    if (!commit) return;
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(index) == nullptr; }));
  }

  void expectMessage(int index, MsgIcon icon, MsgButtons buttons, const QString& text) {
    ASSERT_GT(platform_.messages.size(), index);
    const ShownMessage& message = platform_.messages[index];
    EXPECT_EQ(message.text, text);
    EXPECT_EQ(message.icon, icon);
    EXPECT_EQ(message.buttons, buttons);
    EXPECT_EQ(message.caption, app::kTitle);
  }

  // 保存に失敗しました。 with the reason on its next line.
  void expectSaveFailed(int index, const QString& reasonPart) {
    ASSERT_GT(platform_.messages.size(), index);
    const ShownMessage& message = platform_.messages[index];
    EXPECT_EQ(message.icon, MsgIcon::Error);
    EXPECT_EQ(message.buttons, MsgButtons::Ok);
    EXPECT_TRUE(message.text.startsWith(kSaveFailed + "\r\n")) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(reasonPart)) << message.text.toStdString();
  }

  std::unique_ptr<BillingDetailEditor> form_;
  bool shownModally_ = false;
  bool leftOpen_ = false;
};

TEST_F(BillingDetailTest, ListsThePatientsRowsOfTheMonthInOrderWithProviderNames) {
  addProvider("P1", "ひまわり訪問介護");
  addProvider("P2", "さくら通所");
  addRow({.id = 7, .target = "2007/11/01", .type = 2, .provider = "P2", .amount = "800"});
  addRow({.id = 3, .target = "2007/11/01", .type = 1, .amount = "-1500"});
  addRow({.id = 9, .target = "2007/10/01", .type = 1, .provider = "P9", .amount = "1200"});
  addRow({.id = 4, .target = "2007/11/01", .type = 1, .amount = "300"});
  addRow({.id = 5, .month = "2008/01/01"});
  addRow({.id = 6, .patientId = 2});

  const bool saved = edit([&] {
    EXPECT_EQ(column("id"), QStringList({"9", "3", "4", "7"}));
    EXPECT_EQ(column("claimType"), QStringList({"1", "1", "1", "2"}));
    EXPECT_EQ(column("providerId"), QStringList({"P9", "P1", "P1", "P2"}));
    EXPECT_EQ(column("providerName"),
              QStringList({"", "ひまわり訪問介護", "ひまわり訪問介護", "さくら通所"}));
    EXPECT_EQ(column("claimMonth"), QStringList(4, "平成19年12月"));
    EXPECT_EQ(column("amount"), QStringList({"1200", "-1500", "300", "800"}));
    EXPECT_EQ(states(), QList<int>({0, 0, 0, 0}));
    EXPECT_EQ(form_->windowTitle(), "請求明細入力");
    closeBox();
  });

  EXPECT_TRUE(shownModally_);
  EXPECT_FALSE(leftOpen_) << "closing unchanged rows asks nothing";
  EXPECT_FALSE(saved);
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// An empty month: 新規 adds rows with empty provider cells; empty amounts are
// stored as 0, rows added by hand get claim type 100, today as target date
// and consecutive ids from 0, and apostrophes become double quotes.
TEST_F(BillingDetailTest, NewRowsOfAnEmptyMonthAreStoredAsAddedByHand) {
  const bool saved = edit([&] {
    EXPECT_EQ(grid().maxRows(), 0);
    form_->addButton()->click();
    EXPECT_EQ(grid().maxRows(), 1);
    EXPECT_EQ(cell("providerId", 1), "");
    EXPECT_EQ(cell("providerName", 1), "");
    EXPECT_EQ(cell("claimMonth", 1), "平成19年12月");
    EXPECT_EQ(states(), QList<int>({2}));
    form_->addButton()->click();
    type("amount", 2, "1,500");
    type("item", 2, "Mr. O'Brien's 追加分");
    EXPECT_EQ(states(), QList<int>({2, 2}));
    form_->saveButton()->click();
  });

  EXPECT_TRUE(saved);
  EXPECT_FALSE(leftOpen_);
  EXPECT_EQ(stored(),
            QList<QStringList>({{"0", "1", "2007/12/01", kToday, "100", "", "0", ""},
                                {"1", "1", "2007/12/01", kToday, "100", "", "1500",
                                 "Mr. O\"Brien\"s 追加分"}}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(BillingDetailTest, NewCopiesTheProviderUnderTheCursorAndPutsTheCursorOnTheAmount) {
  addProvider("P2", "さくら通所");
  addRow({.id = 3, .target = "2007/10/01"});
  addRow({.id = 4, .provider = "P2", .remarks = "平成19年11月自費分"});
  addRow({.id = 41, .patientId = 2});
  const QList<QStringList> before = stored();

  const bool saved = edit([&] {
    cursorTo("item", 2);
    form_->addButton()->click();
    EXPECT_EQ(cell("providerId", 3), "P2");
    EXPECT_EQ(cell("providerName", 3), "さくら通所");
    EXPECT_EQ(grid().activeRow(), 3);
    EXPECT_EQ(grid().activeCol(), grid().colFromId("amount"));
    EXPECT_EQ(form_->focusWidget(), &grid());
    // The amount can be typed at once.
    QTest::keyClick(&grid(), '8');
    QWidget* editor = grid().indexWidget(grid().currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "00");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid().isEditing(); }));
    form_->saveButton()->click();
  });

  EXPECT_TRUE(saved);
  QList<QStringList> expected = before;
  expected << QStringList({"42", "1", "2007/12/01", kToday, "100", "P2", "800", ""});
  EXPECT_EQ(stored(), expected);
}

// Nothing changed: the save still succeeds and EditDetails reports it, but
// nothing is written (a trigger would refuse any write).
TEST_F(BillingDetailTest, SaveWithoutAChangeWritesNothingAndReturnsTrue) {
  addRow({.id = 3});
  exec("CREATE EXCEPTION NO_WRITES 'no writes expected'");
  auto dropException = qScopeGuard([this] { exec("DROP EXCEPTION NO_WRITES"); });
  exec("CREATE TRIGGER REFUSE FOR SEIKYU BEFORE INSERT OR UPDATE OR DELETE AS"
       " BEGIN EXCEPTION NO_WRITES; END");
  auto dropTrigger = qScopeGuard([this] { exec("DROP TRIGGER REFUSE"); });

  EXPECT_TRUE(edit([&] { form_->saveButton()->click(); }));
  EXPECT_FALSE(leftOpen_);
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// Edited rows get their amount and item written, the item again from its
// cell even when only the amount changed; provider cells of stored rows are
// never written back.
TEST_F(BillingDetailTest, EditedRowsGetTheirAmountAndItemWritten) {
  addRow({.id = 3, .target = "2007/09/01", .amount = "5000", .remarks = "it's stored"});
  addRow({.id = 4, .target = "2007/10/01", .amount = "2000"});
  addRow({.id = 5, .target = "2007/11/01", .amount = "100"});
  addRow({.id = 6, .target = "2007/11/01", .amount = "700", .remarks = "untouched's"});

  const bool saved = edit([&] {
    type("amount", 1, "4500");
    type("item", 2, "割引分");
    type("amount", 3, "-1,234");
    EXPECT_EQ(states(), QList<int>({1, 1, 1, 0}));
    form_->saveButton()->click();
  });

  EXPECT_TRUE(saved);
  EXPECT_EQ(stored(),
            QList<QStringList>(
                {{"3", "1", "2007/12/01", "2007/09/01", "1", "P1", "4500", "it\"s stored"},
                 {"4", "1", "2007/12/01", "2007/10/01", "1", "P1", "2000", "割引分"},
                 {"5", "1", "2007/12/01", "2007/11/01", "1", "P1", "-1234", "平成19年11月提供分"},
                 {"6", "1", "2007/12/01", "2007/11/01", "1", "P1", "700", "untouched's"}}));
}

TEST_F(BillingDetailTest, RemoveHidesAStoredRowThatLeavesSeikyuOnlyWhenSaved) {
  struct Ending {
    const char* what;
    std::function<void()> close;
    QStringList idsAfter;
  };
  const QList<Ending> endings = {
      {"登録", [this] { form_->saveButton()->click(); }, {"4"}},
      {"close box, not saved",
       [this] {
         platform_.answers = {MsgAnswer::No};
         closeBox();
       },
       {"3", "4"}},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    exec("DELETE FROM seikyu");
    addRow({.id = 3, .target = "2007/10/01"});
    addRow({.id = 4});
    edit([&] {
      cursorTo("amount", 1);
      form_->removeButton()->click();
      EXPECT_TRUE(hidden(1));
      EXPECT_EQ(states(), QList<int>({3, 0}));
      EXPECT_EQ(grid().activeRow(), 2) << "the cursor leaves the hidden row";
      EXPECT_EQ(stored().size(), 2) << "nothing is deleted before the save";
      ending.close();
    });
    EXPECT_FALSE(leftOpen_);
    QStringList ids;
    for (const QStringList& row : stored()) ids << row[0];
    EXPECT_EQ(ids, ending.idsAfter);
  }
}

// What makes closing ask "保存しますか？": 新規, 削除 and typed changes do;
// nothing, 削除 on an empty list and an edit that changes nothing do not.
// Answered No, nothing is stored.
TEST_F(BillingDetailTest, ClosingAsksOnlyAfterAChange) {
  struct Case {
    const char* what;
    bool withRow;
    std::function<void()> gesture;
    bool asks;
  };
  const QList<Case> cases = {
      {"nothing", true, [] {}, false},
      {"削除 on an empty list", false, [this] { form_->removeButton()->click(); }, false},
      {"the same amount typed again", true, [this] { type("amount", 1, "5000"); }, false},
      {"新規 then 削除 of that row", true,
       [this] {
         form_->addButton()->click();
         form_->removeButton()->click();
         EXPECT_EQ(grid().maxRows(), 1);
         EXPECT_EQ(states(), QList<int>({0}));
       },
       true},
      {"新規 then 削除 on an empty list", false,
       [this] {
         form_->addButton()->click();
         form_->removeButton()->click();
         EXPECT_EQ(grid().maxRows(), 0);
       },
       true},
      {"a typed amount", true, [this] { type("amount", 1, "4000"); }, true},
      {"a typed item", true, [this] { type("item", 1, "訂正"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM seikyu");
    if (c.withRow) addRow({.id = 3});
    const QList<QStringList> before = stored();
    platform_.messages.clear();
    platform_.answers = {MsgAnswer::No};

    const bool saved = edit([&] {
      c.gesture();
      closeBox();
    });

    EXPECT_FALSE(saved);
    EXPECT_FALSE(leftOpen_);
    if (c.asks) {
      EXPECT_EQ(platform_.messages.size(), 1);
      expectMessage(0, MsgIcon::Question, MsgButtons::YesNoCancel, kSaveQuestion);
    } else {
      EXPECT_TRUE(platform_.messages.isEmpty());
    }
    EXPECT_EQ(stored(), before);
  }
}

// The close question: Cancel keeps the editor open, Yes saves and closes.  A
// cell still being edited is kept first, whichever way the editor closes.
TEST_F(BillingDetailTest, ClosingKeepsAnOpenEditAndSavesItWhenAnsweredYes) {
  addRow({.id = 3});
  platform_.answers = {MsgAnswer::Cancel, MsgAnswer::Yes};

  const bool saved = edit([&] {
    type("amount", 1, "4200", false);
    closeBox();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(cell("amount", 1), "4200");
    EXPECT_EQ(stored().value(0).value(6), "5000");
    closeBox();
  });

  EXPECT_TRUE(saved);
  EXPECT_FALSE(leftOpen_);
  EXPECT_EQ(platform_.messageTexts(), QStringList({kSaveQuestion, kSaveQuestion}));
  EXPECT_EQ(stored().value(0).value(6), "4200");
}

// Each button ends an open cell edit first and works on what it held: a row
// removed while its amount was being typed stays removed, and the new row
// takes the id the deletion before it in the same save freed.
TEST_F(BillingDetailTest, ButtonsKeepACellStillBeingEdited) {
  addRow({.id = 3, .target = "2007/10/01"});
  addRow({.id = 4});
  const bool saved = edit([&] {
    type("item", 1, "訂正", false);
    form_->addButton()->click();
    EXPECT_EQ(cell("item", 1), "訂正");
    type("amount", 2, "300", false);
    form_->removeButton()->click();
    EXPECT_EQ(states(), QList<int>({1, 3, 2}));
    type("amount", 3, "4800", false);
    form_->saveButton()->click();
  });

  EXPECT_TRUE(saved);
  EXPECT_TRUE(platform_.messages.isEmpty());
  EXPECT_EQ(stored(), QList<QStringList>({{"3", "1", "2007/12/01", "2007/10/01", "1", "P1", "5000", "訂正"},
                                          {"4", "1", "2007/12/01", kToday, "100", "P1", "4800", ""}}));
}

// The database refuses the save: nothing of it is kept, the user is told,
// and the rows stay as they were, so the next attempt still has them.
TEST_F(BillingDetailTest, AFailedSaveKeepsEveryRowAndAsksBeforeClosing) {
  addRow({.id = 3});
  addRow({.id = 4, .target = "2007/11/02"});
  exec("CREATE EXCEPTION LEDGER_LOCKED 'ledger locked for the test'");
  auto dropException = qScopeGuard([this] { exec("DROP EXCEPTION LEDGER_LOCKED"); });
  exec("CREATE TRIGGER REFUSE FOR SEIKYU BEFORE INSERT AS BEGIN EXCEPTION LEDGER_LOCKED; END");
  auto dropTrigger = qScopeGuard([this] { exec("DROP TRIGGER REFUSE"); });
  const QList<QStringList> before = stored();
  // 保存しますか？ Yes, the save fails, このまま閉じて No; then 登録 fails
  // and the close check asks again: Yes, fails, Yes closes.
  platform_.answers = {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Yes, MsgAnswer::Yes};

  const bool saved = edit([&] {
    type("amount", 1, "4500");
    cursorTo("amount", 2);
    form_->removeButton()->click();
    form_->addButton()->click();
    type("amount", 3, "900");
    const QStringList amounts = column("amount");
    closeBox();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(column("amount"), amounts);
    EXPECT_EQ(states(), QList<int>({1, 3, 2}));
    EXPECT_TRUE(hidden(2));
    EXPECT_EQ(stored(), before);
    form_->saveButton()->click();
  });

  EXPECT_FALSE(saved);
  EXPECT_FALSE(leftOpen_);
  EXPECT_EQ(stored(), before);
  ASSERT_EQ(platform_.messages.size(), 7);
  expectMessage(0, MsgIcon::Question, MsgButtons::YesNoCancel, kSaveQuestion);
  expectSaveFailed(1, "ledger locked for the test");
  expectMessage(2, MsgIcon::Warning, MsgButtons::YesNo, kCloseAnyway);
  expectSaveFailed(3, "ledger locked for the test");   // 登録
  expectMessage(4, MsgIcon::Question, MsgButtons::YesNoCancel, kSaveQuestion);
  expectSaveFailed(5, "ledger locked for the test");
  expectMessage(6, MsgIcon::Warning, MsgButtons::YesNo, kCloseAnyway);
}

// Another workstation holds an uncommitted change that the save has to wait
// for: the save gives up after the limit with the reason, keeps nothing and
// leaves every row as it was; once the other side has committed, the same
// save goes through.
TEST_F(BillingDetailTest, ASaveBlockedByAnotherWorkstationGivesUpAndLaterGoesThrough) {
  struct Case {
    const char* what;
    QString held;
    QList<QStringList> storedAfter;
  };
  const QStringList edited = {"3", "1", "2007/12/01", "2007/11/01", "1", "P1", "4500",
                              "平成19年11月提供分"};
  const QStringList untouched = {"4", "1", "2007/12/01", "2007/11/02", "1", "P1", "5000",
                                 "平成19年11月提供分"};
  const QStringList others = {"5", "2", "2007/12/01", "2007/11/01", "1", "P1", "1", "y"};
  const auto added = [](const char* id) {
    return QStringList({id, "1", "2007/12/01", kToday, "100", "P1", "900", ""});
  };
  const QList<Case> cases = {
      {"the edited row", "UPDATE seikyu SET remarks='y' WHERE seikyu_id=3",
       {edited, untouched, added("5")}},
      {"another patient's row with the next id",
       "INSERT INTO seikyu VALUES (5, 2, '2007/12/01', '2007/11/01', 1, 'P1', 1, 'y')",
       {edited, untouched, others, added("6")}},
  };
  using namespace std::chrono_literals;
  lockWaitLimitSetting() = 1s;
  auto restoreLimit = qScopeGuard([] { lockWaitLimitSetting() = 5s; });

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM seikyu");
    addRow({.id = 3});
    addRow({.id = 4, .target = "2007/11/02"});
    const QList<QStringList> before = stored();
    platform_.messages.clear();
    auto otherDesk = scratch_->open();
    auto held = std::make_unique<Transaction>(*otherDesk);
    otherDesk->exec(c.held);

    const bool saved = edit([&] {
      type("amount", 1, "4500");
      form_->addButton()->click();
      type("amount", 3, "900");
      const QStringList amounts = column("amount");
      // 登録 fails, and the close that follows is cancelled.
      platform_.answers = {MsgAnswer::Cancel};
      QElapsedTimer timer;
      timer.start();
      form_->saveButton()->click();
      EXPECT_GE(timer.elapsed(), 1000);
      EXPECT_LT(timer.elapsed(), 5000) << "longer than the limit and a generous margin";
      EXPECT_TRUE(form_->isVisible());
      ASSERT_EQ(platform_.messages.size(), 2);
      expectMessage(0, MsgIcon::Error, MsgButtons::Ok,
                    kSaveFailed + "\r\n"
                    "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。");
      expectMessage(1, MsgIcon::Question, MsgButtons::YesNoCancel, kSaveQuestion);
      EXPECT_EQ(column("amount"), amounts);
      EXPECT_EQ(states(), QList<int>({1, 0, 2}));
      EXPECT_EQ(stored(), before);
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);

      held->commit();
      form_->saveButton()->click();
    });

    EXPECT_TRUE(saved);
    EXPECT_FALSE(leftOpen_);
    EXPECT_EQ(platform_.messages.size(), 2);
    EXPECT_EQ(stored(), c.storedAfter);
  }
}

// Rows that cannot be read: the user is told why and the editor stays shut.
TEST_F(BillingDetailTest, RowsThatCannotBeReadKeepTheEditorShut) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    std::function<void()> mend;
  };
  const QList<Case> cases = {
      {"the database cannot be opened", [] { dbSettings().Path += ".missing"; },
       [] { scratch_->useForProgram(); }},
      {"the query fails", [this] { exec("ALTER TABLE PROVIDER ALTER PROVIDER_NAME TO GONE"); },
       [this] { exec("ALTER TABLE PROVIDER ALTER GONE TO PROVIDER_NAME"); }},
  };
  addRow({.id = 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_.messages.clear();
    c.breakIt();
    auto mend = qScopeGuard([&] { c.mend(); });
    bool ran = false;

    const bool saved = edit([&] { ran = true; });

    EXPECT_FALSE(saved);
    EXPECT_FALSE(ran);
    ASSERT_EQ(platform_.messages.size(), 1);
    const ShownMessage& message = platform_.messages.first();
    EXPECT_EQ(message.icon, MsgIcon::Error);
    EXPECT_TRUE(message.text.startsWith("請求明細を読み込めませんでした。\r\n"));
    EXPECT_GT(message.text.size(), QString("請求明細を読み込めませんでした。\r\n").size())
        << "the database's reason follows";
    form_.reset();
  }
}

// An amount the cell cannot take, still in its editor, stops 登録 and the
// close box: each says in a message what the cell takes, the editor stays
// open with the text, nothing is written and no question is asked about a
// save that cannot happen.
TEST_F(BillingDetailTest, ARefusedAmountInAnOpenEditorStopsTheSave) {
  addRow({.id = 3, .amount = "5000"});
  const QList<QStringList> before = stored();

  const bool saved = edit([&] {
    type("amount", 1, "12.5", false);
    form_->saveButton()->click();
    EXPECT_TRUE(form_->isVisible());
    closeBox();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(grid().isEditing());
  });

  EXPECT_FALSE(saved);
  EXPECT_TRUE(leftOpen_);
  EXPECT_EQ(stored(), before);
  ASSERT_EQ(platform_.messages.size(), 2);
  for (const ShownMessage& message : platform_.messages) {
    EXPECT_EQ(message.icon, MsgIcon::Warning);
    EXPECT_EQ(message.buttons, MsgButtons::Ok);
    EXPECT_EQ(message.text, "-99,999,999 から 99,999,999 までの金額を円単位で入力してください。");
  }
}

// A stored row that another workstation removed after the editor read it
// (as a new import of the month does): the whole save fails with a message
// naming the row, nothing of it is kept, and the edits stay on the screen.
TEST_F(BillingDetailTest, AnEditedRowThatAnotherWorkstationRemovedFailsTheWholeSave) {
  addRow({.id = 3});
  addRow({.id = 4, .target = "2007/11/02"});
  // 登録 fails; the close that follows is cancelled.
  platform_.answers = {MsgAnswer::Cancel};

  const bool saved = edit([&] {
    type("amount", 2, "4800");
    form_->addButton()->click();
    type("amount", 3, "900");
    scratch_->open()->exec("DELETE FROM seikyu WHERE seikyu_id=4");
    form_->saveButton()->click();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(column("amount"), QStringList({"5000", "4800", "900"}));
  });

  EXPECT_FALSE(saved);
  EXPECT_EQ(stored(), QList<QStringList>({{"3", "1", "2007/12/01", "2007/11/01", "1", "P1", "5000",
                                           "平成19年11月提供分"}}));
  ASSERT_GE(platform_.messages.size(), 1);
  expectMessage(0, MsgIcon::Error, MsgButtons::Ok,
                kSaveFailed + "\r\n2行目の明細は、他の端末で削除されています。\r\n"
                              "画面を閉じて、明細を開き直してください。");
}

// The provider of a loaded row is never written back, so it takes no
// typing; a new row's provider is stored and can be typed.
TEST_F(BillingDetailTest, OnlyANewRowsProviderTakesTyping) {
  addProvider("P1", "第一事業所");
  addRow({.id = 3});
  const auto editable = [&](int row) {
    const QModelIndex index = grid().model()->index(row - 1, grid().colFromId("providerId") - 1);
    return bool(grid().model()->flags(index) & Qt::ItemIsEditable);
  };

  const bool saved = edit([&] {
    EXPECT_FALSE(editable(1));
    form_->addButton()->click();
    EXPECT_FALSE(editable(1));
    EXPECT_TRUE(editable(2));
    type("providerId", 2, "P9");
    type("amount", 2, "700");
    form_->saveButton()->click();
  });

  EXPECT_TRUE(saved);
  EXPECT_EQ(stored().value(1).value(5), "P9");
  EXPECT_EQ(stored().value(0).value(5), "P1");
}

// A text longer than its column: the save is refused with a message naming
// the row, the field and its limit, and nothing is written.  At the limit it
// is stored whole.
TEST_F(BillingDetailTest, ATextLongerThanItsColumnIsRefusedNamingTheFieldAndItsLimit) {
  struct Case {
    const char* what;
    QString columnId;
    QString text;
    bool newRow;
    QString reason;  // empty: saved
  };
  const QList<Case> cases = {
      {"item of 201 characters", "item", QString(201, QChar(0x3042)), false,
       "1行目の項目が201文字あります。項目は200文字までです。"},
      {"item of 200 characters", "item", QString(200, QChar(0x3042)), false, ""},
      {"provider of 21 characters", "providerId", QString(21, 'P'), true,
       "2行目の事業所番号が21文字あります。事業所番号は20文字までです。"},
      {"provider of 20 characters", "providerId", QString(20, 'P'), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("DELETE FROM seikyu");
    addRow({.id = 3});
    const QList<QStringList> before = stored();
    platform_.messages.clear();
    platform_.answers = {MsgAnswer::Cancel};

    const bool saved = edit([&] {
      const int row = c.newRow ? 2 : 1;
      if (c.newRow) form_->addButton()->click();
      type(c.columnId, row, c.text);
      form_->saveButton()->click();
    });

    if (c.reason.isEmpty()) {
      EXPECT_TRUE(saved);
      EXPECT_TRUE(platform_.messages.isEmpty());
      const QStringList last = stored().last();
      EXPECT_EQ(last.value(c.columnId == "item" ? 7 : 5), c.text);
    } else {
      EXPECT_FALSE(saved);
      EXPECT_EQ(stored(), before);
      expectMessage(0, MsgIcon::Error, MsgButtons::Ok, kSaveFailed + "\r\n" + c.reason);
    }
  }
}

// The scratch database's character set is SJIS_0208, which has no ① and no
// 髙: the failed save names exactly those characters, and nothing is kept.
TEST_F(BillingDetailTest, ACharacterTheDatabaseCannotStoreIsNamedInTheMessage) {
  addRow({.id = 3});
  const QList<QStringList> before = stored();
  platform_.answers = {MsgAnswer::Cancel};

  const bool saved = edit([&] {
    type("item", 1, "丸数字①と髙橋さん①");
    form_->saveButton()->click();
  });

  EXPECT_FALSE(saved);
  EXPECT_EQ(stored(), before);
  expectMessage(0, MsgIcon::Error, MsgButtons::Ok,
                kSaveFailed + "\r\nデータベースの文字コードで保存できない文字があります：①　髙\r\n"
                              "別の文字に置き換えてください。");
}

// Amounts that no double holds, up to the column's ends, are listed and
// written back exactly when another field of their row is saved.
TEST_F(BillingDetailTest, AmountsNoDoubleHoldsAreKeptExactlyWhenTheItemIsSaved) {
  addRow({.id = 3, .amount = "987654321098.7654"});
  addRow({.id = 4, .target = "2007/11/02", .amount = "-922337203685477.5808"});

  const bool saved = edit([&] {
    EXPECT_EQ(column("amount"), QStringList({"987654321098.7654", "-922337203685477.5808"}));
    type("item", 1, "訂正");
    type("item", 2, "訂正");
    form_->saveButton()->click();
  });

  EXPECT_TRUE(saved);
  EXPECT_TRUE(platform_.messages.isEmpty());
  EXPECT_EQ(rows("SELECT CAST(kingaku AS VARCHAR(32)), remarks FROM seikyu ORDER BY seikyu_id"),
            QList<QStringList>({{"987654321098.7654", "訂正"}, {"-922337203685477.5808", "訂正"}}));
}

class ClosedMonthDetailTest : public WithMonthsOpened<BillingDetailTest> {};

TEST_F(ClosedMonthDetailTest, AClosedMonthOpensReadOnlyAndSaysWhy) {
  addRow({.id = 3, .amount = "5000"});
  closeThrough(kDecember2007);
  const QString notice = "平成19年12月は締め済みです。変更するには締めを解除してください。";

  const bool saved = edit([&] {
    EXPECT_EQ(form_->windowTitle(), "請求明細入力（締め済み）");
    EXPECT_TRUE(form_->closedNotice()->isVisible());
    EXPECT_EQ(form_->closedNotice()->text(), notice);
    for (QPushButton* button : {form_->addButton(), form_->removeButton(), form_->saveButton()})
      EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // Neither the amount nor the item takes typing; each attempt says why.
    for (const QString& columnId : {QString("amount"), QString("item")}) {
      cursorTo(columnId, 1);
      QInputMethodEvent event;
      event.setCommitString("9");
      QApplication::sendEvent(&grid(), &event);
      EXPECT_EQ(grid().indexWidget(grid().currentIndex()), nullptr) << columnId.toStdString();
    }
    closeBox();
  });

  EXPECT_FALSE(saved);
  EXPECT_FALSE(leftOpen_) << "closing asks nothing";
  EXPECT_EQ(platform_.messageTexts(), QStringList(2, notice));
  EXPECT_EQ(stored().size(), 1);
  EXPECT_EQ(stored()[0][6], "5000");
}

TEST_F(ClosedMonthDetailTest, TheNextMonthStaysOpenWithItsUsualCaption) {
  addRow({.id = 3, .month = "2008/01/01", .amount = "5000"});
  closeThrough(kDecember2007);
  edit(
      [&] {
        EXPECT_EQ(form_->windowTitle(), "請求明細入力");
        EXPECT_FALSE(form_->closedNotice()->isVisible());
        EXPECT_TRUE(form_->saveButton()->isEnabled());
        type("amount", 1, "7000");
        form_->saveButton()->click();
      },
      1, QDate(2008, 1, 1));
  EXPECT_EQ(stored()[0][6], "7000");
}
