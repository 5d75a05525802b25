// A closed billing month on the balance list: its payments take no typing
// and the window says why, a payment refused because another desk closed the
// month meanwhile, and the 締め dialog that closes and reopens months.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "balance_list_fixture.h"
#include "closed_months.h"
#include "ledger/history/change_history.h"
#include "screens/closing/closing_dialog.h"

namespace {

// The month the list opens on in these tests: Heisei 19 is 2007, so 平成19年12月 is this date. A month
// is passed around as its first day.
const QDate kDecember2007(2007, 12, 1);
// One text for three places: the notice on the window, the message when typing is refused, and the
// reason under a failed save.
const QString kDecemberClosed = "平成19年12月は締め済みです。変更するには締めを解除してください。";

}  // namespace

// Each test drives the real window by key and mouse, then compares what the window shows, the
// messages recorded in platform_ and the rows in the database. openShownList has to run before any
// helper that uses the grid or the window. Whether closeThrough runs before or after it decides
// whether the list already knows of the closing.
class ClosedMonthListTest : public WithMonthsOpened<BalanceListTest> {
 protected:
  void SetUp() override {
    WithMonthsOpened::SetUp();
    // Patient 1 billed 5,000 in December 2007, nothing paid.
    addPatient({.id = 1});
    // The amounts are zenzan, seikyu, nyukin and kurikoshi: 0 + 5000 - 0 = 5000 carried forward.
    addBalance(1, "2007/12/01", "0", "5000", "0", "5000");
    addSeikyu(1, 1, "2007/12/01", "5000");
  }

  BalanceListWindow& openShownList() {
    openList();
    window_->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  // Grid columns and rows count from 1, the model's from 0, hence the - 1; model row 0 is the row
  // 1 that typeFirstKey activates.
  QModelIndex paidIndex() { return grid().model()->index(0, grid().colFromId("paid") - 1); }

  // The first key typed on patient 1's payment cell; the editor it opened,
  // if any.
  QWidget* typeFirstKey(int key) {
    grid().setActiveCell(grid().colFromId("paid"), 1);
    QTest::keyClick(&grid(), static_cast<Qt::Key>(key));
    // Null when no editor opened, which is how the tests recognise a refused key.
    return grid().indexWidget(paidIndex());
  }

  void typePayment(const QString& typed) {
    // For "3000" the grid gets the 3, which opens the editor, and the editor gets 000. The text
    // must not be empty, since its first character is read here.
    QWidget* editor = typeFirstKey(typed[0].toLatin1());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor may outlive the Return that commits it, so wait until the cell has none before
    // the caller goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().indexWidget(paidIndex()) == nullptr; }));
  }

  // Without a WHERE, so a payment stored for the wrong patient would show up too.
  QList<QStringList> payments() { return rows("SELECT patient_id, kingaku FROM nyukin"); }

  // Presses 締め and runs `whileOpen` on the dialog once it is the modal
  // window; Esc closes it then.
  void useClosingDialog(const std::function<void(ClosingDialog&)>& whileOpen) {
    bool opened = false;
    // Queued before the click, because click() does not return while the modal dialog is open; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, window_.get(), [&] {
      auto* dialog = qobject_cast<ClosingDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      opened = true;
      whileOpen(*dialog);
      // Without this the click below would never return. It is sent even when an ASSERT inside
      // whileOpen fails, since that only leaves whileOpen.
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window_->closingButton()->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
};

TEST_F(ClosedMonthListTest, AClosedMonthsPaymentTakesNoTypingAndTheWindowSaysWhy) {
  closeThrough(kDecember2007);
  openShownList();
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + "（締め済み） - 1件中 1件表示");
  EXPECT_EQ(window_->closedNotice()->text(), kDecemberClosed);

  // A digit, F2 and a double-click each say why; no editor opens.
  EXPECT_EQ(typeFirstKey(Qt::Key_3), nullptr);
  QTest::keyClick(&grid(), Qt::Key_F2);
  const QRect cell = grid().visualRect(paidIndex());
  QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(grid().indexWidget(paidIndex()), nullptr);
  // Three messages for the digit, F2 and the double-click; the single click before it adds none.
  EXPECT_EQ(platform_.messageTexts(), QStringList(3, kDecemberClosed));
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(amounts(1), QStringList({"0", "5000", "0", "5000"}));
  EXPECT_TRUE(payments().isEmpty());
}

TEST_F(ClosedMonthListTest, EachLoadReadsTheMonthsStateAfresh) {
  openShownList();
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + " - 1件中 1件表示");
  EXPECT_EQ(window_->closedNotice()->text(), "");

  // Closed behind the open list's back; the search that follows is what makes the list read the
  // state again.
  closeThrough(kDecember2007);
  search("平成19年12月");
  EXPECT_EQ(window_->closedNotice()->text(), kDecemberClosed);
  EXPECT_EQ(typeFirstKey(Qt::Key_1), nullptr);

  // The next month is open: its payments are typed as ever.
  search("平成20年1月");
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成20年1月") + " - 1件中 1件表示");
  EXPECT_EQ(window_->closedNotice()->text(), "");
  typePayment("2000");
  EXPECT_EQ(payments(), QList<QStringList>({{"1", "2000"}}));
  // The one message comes from the key refused in December; the January payment adds none.
  EXPECT_EQ(platform_.messageTexts(), QStringList({kDecemberClosed}));
}

TEST_F(ClosedMonthListTest, APaymentRefusedBecauseAnotherDeskClosedTheMonthRestoresTheCell) {
  openShownList();
  // Closed only after the load, so the list still takes the month for open: the editor opens and
  // the refusal comes at the save.
  closeThrough(kDecember2007);

  typePayment("3000");

  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"入金額を保存できませんでした。\r\n" + kDecemberClosed}));
  // The cell shows what the database holds: no payment.
  EXPECT_EQ(amounts(1), QStringList({"0", "5000", "", "5000"}));
  // With no payment row the restored cell is blank, while the load had shown the 0 of the balance
  // row.
  EXPECT_TRUE(payments().isEmpty());
  // From then on the list knows the month is closed.
  EXPECT_EQ(window_->closedNotice()->text(), kDecemberClosed);
  // No search was needed: the refused save itself brought the list up to date.
  EXPECT_EQ(typeFirstKey(Qt::Key_4), nullptr);
}

TEST_F(ClosedMonthListTest, TheClosingDialogClosesTheListsMonthAndTheListFollows) {
  openShownList();
  useClosingDialog([&](ClosingDialog& dialog) {
    EXPECT_EQ(dialog.closedThroughLabel()->text(), "締め済みの月はありません。");
    EXPECT_EQ(dialog.monthField()->text(), "平成19年12月");
    EXPECT_FALSE(dialog.reopenButton()->isEnabled());
    dialog.closeMonthsButton()->click();
    EXPECT_EQ(dialog.closedThroughLabel()->text(), "平成19年12月まで締め済みです。");
    EXPECT_TRUE(dialog.reopenButton()->isEnabled());
  });
  // The question, then the confirmation. No answer was queued, and the closing went ahead, so an
  // unanswered question counts as yes here.
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(platform_.messages[1].text, "平成19年12月まで締めました。");
  EXPECT_EQ(ClosedThrough(*db_), kDecember2007);

  EXPECT_EQ(window_->closedNotice()->text(), kDecemberClosed);
  EXPECT_EQ(typeFirstKey(Qt::Key_1), nullptr);
}

TEST_F(ClosedMonthListTest, DecliningTheQuestionClosesNothing) {
  openShownList();
  useClosingDialog([&](ClosingDialog& dialog) {
    // Queued before the click, because the question is asked and answered within it.
    platform_.answers.push_back(MsgAnswer::No);
    dialog.closeMonthsButton()->click();
    EXPECT_EQ(dialog.closedThroughLabel()->text(), "締め済みの月はありません。");
  });
  EXPECT_EQ(ClosedThrough(*db_), std::nullopt);
  EXPECT_EQ(window_->closedNotice()->text(), "");
}

TEST_F(ClosedMonthListTest, ReopeningAsksForAReasonWhichTheHistoryKeeps) {
  // Two closings, so that reopening December steps back to November instead of leaving no month
  // closed.
  closeThrough(QDate(2007, 11, 1));
  closeThrough(kDecember2007);
  openShownList();
  useClosingDialog([&](ClosingDialog& dialog) {
    EXPECT_EQ(dialog.closedThroughLabel()->text(), "平成19年12月まで締め済みです。");
    dialog.reopenButton()->click();
    // The first press comes without a reason: it only asks for one, and December stays closed.
    EXPECT_EQ(platform_.messageTexts(), QStringList({"締めを解除する理由を入力してください。"}));
    EXPECT_EQ(ClosedThrough(*db_), kDecember2007);

    dialog.reasonField()->setText("入金額の訂正");
    dialog.reopenButton()->click();
    EXPECT_EQ(dialog.closedThroughLabel()->text(), "平成19年11月まで締め済みです。");
    EXPECT_EQ(dialog.reasonField()->text(), "");
  });
  EXPECT_EQ(platform_.messageTexts().last(), "平成19年12月の締めを解除しました。");
  EXPECT_EQ(ClosedThrough(*db_), QDate(2007, 11, 1));
  const QList<ChangeEntry> history = ReadChanges(*db_, {});
  ASSERT_FALSE(history.isEmpty());
  // The reopening is the latest change, and the history lists the latest last.
  EXPECT_EQ(history.last().kind, QChar('R'));
  EXPECT_EQ(history.last().note, "入金額の訂正");

  // December is open again on the list; November stays closed.
  EXPECT_EQ(window_->closedNotice()->text(), "");
  typePayment("5000");
  EXPECT_EQ(payments(), QList<QStringList>({{"1", "5000"}}));
}

TEST_F(ClosedMonthListTest, TheClosingDialogIsUsedFromTheKeyboardAndEscClosesIt) {
  // A closed month enables the reopen button; Tab skips disabled widgets, so the order below could
  // not be walked without it.
  closeThrough(kDecember2007);
  openShownList();
  useClosingDialog([&](ClosingDialog& dialog) {
    const auto accessibleName = [](QObject* object) {
      return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    EXPECT_EQ(accessibleName(dialog.monthField()), "締める月");
    EXPECT_EQ(accessibleName(dialog.reasonField()), "解除の理由");
    EXPECT_EQ(dialog.focusWidget(), dialog.monthField());
    const QList<QWidget*> order = {dialog.monthField(), dialog.closeMonthsButton(),
                                   dialog.reasonField(), dialog.reopenButton(), dialog.doneButton()};
    // Starts at 1 because the focus on order[0] was checked above; each Tab must move exactly one
    // place on.
    for (int i = 1; i < order.size(); ++i) {
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(dialog.focusWidget(), order[i]) << i;
    }
    // Each field's label is its buddy: its access key leads there.
    for (QLineEdit* field : {dialog.monthField(), dialog.reasonField()}) {
      const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                              [&](QLabel* label) { return label->buddy() == field; }));
    }
  });
  // Tabbing across the buttons and leaving with Esc changed nothing.
  EXPECT_EQ(ClosedThrough(*db_), kDecember2007);
}
