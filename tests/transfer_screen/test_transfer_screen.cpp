// The 振込入金 screen on a real database: a bank file picked, its transfers
// listed matched and unmatched, an unmatched one given to a patient found
// by code with the payer name remembered, the import and what it stores,
// Esc, and the way from the balance list.

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "ledger/transfers/transfer_store.h"
#include "screen_ledger_fixture.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/transfers/transfer_import_window.h"
#include "screens/transfers/transfer_list.h"
#include "transfer_file.h"

using namespace transfer_file;

// Gives each test a ledger with two patients, one with a balance of 8700 yen and one of 5000 yen
// for December 2026, and a transfer window set to that month. openScreen has to come before
// pickFile, which clicks a button of the window. The bank file goes through the scripted open
// dialog, and the tests then read the grids by column id.
class TransferScreenTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    // User-scope INI settings go to this test's temporary folder, so they neither touch the real
    // user's files nor carry over to the next test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, files_.filePath("config"));
    // A payer name left by an earlier test could match a transfer that this one expects to find
    // unmatched.
    for (const char* table : {"HOSEIKYU_TRANSFER", "HOSEIKYU_PAYER_NAME"}) exec(QString("DELETE FROM ") + table);
    addPatient({.id = 1, .familyKana = "やまだ", .firstKana = "たろう"});
    addBalance(1, "2026/12/01", "0", "8700", "0", "8700");
    addSeikyu(1, 1, "2026/12/01", "8700");
    // The family kana fits the payer ｽｽﾞｷ ｹﾝｼﾞ but the first name does not, so that transfer stays
    // unmatched although its 5000 yen equals this balance.
    addPatient({.id = 2, .familyName = "鈴木", .firstName = QString("花子"), .familyKana = "すずき",
                .firstKana = "はなこ"});
    addBalance(2, "2026/12/01", "0", "5000", "0", "5000");
    addSeikyu(2, 2, "2026/12/01", "5000");
  }

  void TearDown() override {
    // The window goes first, while the ledger the base class set up is still there.
    screen_.reset();
    LedgerTest::TearDown();
  }

  TransferImportWindow& openScreen() {
    screen_ = std::make_unique<TransferImportWindow>();
    screen_->monthField()->setText("令和8年12月");
    screen_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    return *screen_;
  }

  void pickFile(const QByteArray& bytes) {
    const QString path = files_.filePath("furikomi.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Queued before the click, because openFileDialog answers Cancel when its queue is empty.
    platform_.openAnswers.push_back(path);
    screen_->openFileButton()->click();
  }

  static QStringList column(ListGrid& grid, const QString& id) {
    QStringList values;
    // Grid rows count from 1; a grid without rows gives an empty list.
    for (int row = 1; row <= grid.maxRows(); ++row) values << GetCellTextByID(grid, id, row);
    return values;
  }

  QTemporaryDir files_;
  std::unique_ptr<TransferImportWindow> screen_;
};

TEST_F(TransferScreenTest, AnUnmatchedTransferGivenByHandIsStoredAndItsPayerNameRemembered) {
  TransferImportWindow& screen = openScreen();
  pickFile(Notice01({{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {"2", "081211", 5000, "ｽｽﾞｷ ｹﾝｼﾞ"}}));
  ListGrid& matched = *screen.matchedList();
  ListGrid& unmatched = *screen.unmatchedList();
  EXPECT_EQ(column(matched, "payer"), QStringList{"ﾔﾏﾀﾞ ﾀﾛｳ"});
  EXPECT_EQ(column(matched, "reason"), QStringList{"名義が一致・残高と同額"});
  EXPECT_EQ(column(unmatched, "payer"), QStringList{"ｽｽﾞｷ ｹﾝｼﾞ"});
  EXPECT_EQ(column(unmatched, "tick"), QStringList{"0"});

  unmatched.setActiveCell(unmatched.colFromId("payer"), 1);
  screen.searchField()->setText("002");
  platform_.answers = {MsgAnswer::Yes};  // remember ｽｽﾞｷ ｹﾝｼﾞ for 鈴木 花子
  screen.assignButton()->click();
  EXPECT_EQ(unmatched.maxRows(), 0);
  EXPECT_EQ(column(matched, "patientCode"), (QStringList{"001", "002"}));
  EXPECT_EQ(column(matched, "reason"), (QStringList{"名義が一致・残高と同額", "手動で指定・残高と同額"}));
  EXPECT_EQ(column(matched, "action"), (QStringList{"取込", "取込・名義登録"}));
  EXPECT_EQ(column(matched, "tick"), (QStringList{"1", "1"}));

  // Assigning the queue drops any leftover answer, and the order must follow the boxes: the other
  // way round, the name would be remembered and the import declined.
  platform_.answers = {MsgAnswer::No, MsgAnswer::Yes};  // not ﾔﾏﾀﾞ ﾀﾛｳ; import
  EXPECT_EQ(screen.ImportTickedRows(), 2);
  EXPECT_EQ(rows("SELECT PATIENT_ID, NYUKIN_DATE, KINGAKU, REMARKS FROM NYUKIN ORDER BY PATIENT_ID"),
            (QList<QStringList>{{"1", "2026/12/10", "8700", "ﾔﾏﾀﾞ ﾀﾛｳ"}, {"2", "2026/12/11", "5000", "ｽｽﾞｷ ｹﾝｼﾞ"}}));
  // Only patient 2 has a row, since the offer to remember patient 1's payer name was answered No.
  EXPECT_EQ(rows("SELECT PATIENT_ID, PAYER_NAME FROM HOSEIKYU_PAYER_NAME"),
            (QList<QStringList>{{"2", "ｽｽﾞｷ ｹﾝｼﾞ"}}));
  EXPECT_EQ(column(matched, "action"), (QStringList{"取込済", "取込済"}));
  // Before the import this reason began with 手動で指定; now it rests on the payer name just stored.
  EXPECT_TRUE(column(matched, "reason").last().startsWith("登録済の振込名義"));

  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_FALSE(screen.isVisible());
}

TEST_F(TransferScreenTest, AKanaThatFitsSeveralPatientsAssignsNobody) {
  // With this patient, すずき fits two people, while すずき はな still fits only patient 2.
  addPatient({.id = 3, .familyName = "鈴木", .firstName = QString("一郎"), .familyKana = "すずき",
              .firstKana = "いちろう"});
  TransferImportWindow& screen = openScreen();
  pickFile(Notice01({{"1", "081211", 5000, "ｽｽﾞｷ ｹﾝｼﾞ"}}));
  screen.unmatchedList()->setActiveCell(screen.unmatchedList()->colFromId("payer"), 1);
  screen.searchField()->setText("すずき");
  EXPECT_FALSE(screen.AssignSelectedUnmatched());
  EXPECT_TRUE(platform_.messageTexts().last().contains("2名います"));
  screen.searchField()->setText("すずき はな");
  // No declines remembering the payer name; the assignment itself still goes through.
  platform_.answers = {MsgAnswer::No};
  EXPECT_TRUE(screen.AssignSelectedUnmatched());
  EXPECT_EQ(column(*screen.matchedList(), "patientCode"), QStringList{"002"});
}

TEST_F(TransferScreenTest, TheBalanceListOpensTheScreenForItsMonth) {
  BalanceListWindow list;
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.monthField()->setText("令和8年12月");
  // Set up before the click, because the screen is modal and the click returns only once it is
  // closed; the lambda runs in the screen's own event loop. It has to close the screen or the test
  // would hang, and a failing ASSERT_NE leaves just the lambda.
  QTimer::singleShot(0, [] {
    auto* screen = qobject_cast<TransferImportWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->monthField()->text(), "令和8年12月");
    screen->closeButton()->click();
  });
  list.transfersButton()->click();
}
