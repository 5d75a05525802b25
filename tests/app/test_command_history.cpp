// hoseikyu --close, --reopen and --history run as a script runs them: the
// program itself, from a folder with its settings, with no display.

#include "ledger/closing/ledger_close.h"
#include "ledger_fixture.h"
#include "program_folder.h"

// Runs the installed program as a separate process on the scratch ledger and judges it by exit
// code, printed lines, error text and the closing month read back from the database. SetUp writes
// the scratch database's settings into the program folder, so the tests and the program work on
// one ledger. One test closes, reopens and then prints the history, each step resting on the one
// before. The other feeds arguments that are refused and checks that the ledger stays unclosed.
class CommandHistory : public LedgerTest {
 protected:
  using Outcome = TempProgramFolder::Run;

  void SetUp() override {
    LedgerTest::SetUp();
    folder_.writeSettings(scratch_->settings());
    folder_.installProgram();
  }

  Outcome run(const QStringList& arguments) { return folder_.runProgram(arguments); }

  TempProgramFolder folder_;
};

TEST_F(CommandHistory, ClosesReopensAndPrintsTheHistoryAsTabSeparatedLines) {
  addPatient({.id = 1, .code = QString("0166")});
  addPatient({.id = 2, .code = QString("0120")});
  addNyukin(1, 1, "2026/10/01", "3000");
  addNyukin(2, 2, "2026/10/01", "4000");
  // Gives the history a change of amount to print, 3000 to 3500; the payment of 0120 is there for
  // --codes 0166 to leave out.
  exec("UPDATE nyukin SET kingaku = 3500 WHERE nyukin_id = 1");

  const Outcome closed = run({"--close", "2026-10"});
  EXPECT_EQ(closed.exitCode, 0) << closed.err.toStdString();
  EXPECT_EQ(closed.out, QStringList{"令和8年10月まで締めました。"});
  EXPECT_EQ(run({"--close", "2026-09"}).exitCode, 1);  // closed already
  // September is closed too, by way of October, but reopening works backwards from the last closed
  // month.
  const Outcome notLatest = run({"--reopen", "2026-09", "--reason", "訂正"});
  EXPECT_EQ(notLatest.exitCode, 1);
  EXPECT_TRUE(notLatest.err.contains("最後に締めた月（令和8年10月）だけです")) << notLatest.err.toStdString();
  const Outcome reopened = run({"--reopen", "2026-10", "--reason", "過誤の訂正"});
  EXPECT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
  // Reopening takes the closing back by one month, so September stays closed although no command
  // closed it by itself.
  EXPECT_EQ(ClosedThrough(*db_), QDate(2026, 9, 1));

  // The range is matched against the day a change was made, not the payment's own date in October
  // 2026.
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  const Outcome one = run({"--history", "--codes", "0166", "--from", today, "--to", today});
  EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
  ASSERT_EQ(one.out.size(), 2);
  const QStringList fields = one.out[1].split('\t');
  ASSERT_EQ(fields.size(), 8);
  EXPECT_EQ(fields[1], "その他");
  EXPECT_EQ(fields[5], "0166");
  EXPECT_EQ(fields[6], "2026-10");
  EXPECT_EQ(fields[7], "入金変更 3,000円（令和8年10月1日） → 3,500円（令和8年10月1日）");

  const Outcome all = run({"--history"});
  ASSERT_GE(all.out.size(), 5);
  EXPECT_TRUE(all.out.last().endsWith("令和8年10月の締めを解除（理由: 過誤の訂正）")) << all.out.last().toStdString();
  EXPECT_TRUE(run({"--history", "--from", "2100-01-01"}).out.isEmpty());
}

TEST_F(CommandHistory, ArgumentsThatMakeNoSenseExitTwo) {
  const QList<QStringList> wrong = {
      {"--close"},
      {"--close", "来月"},
      {"--reopen", "2026-10"},
      {"--reopen", "2026-10", "--reason", " "},
      {"--history", "--from", "2026/13/01"},
      {"--history", "--from", "2026-12-02", "--to", "2026-12-01"},
      {"--history", "--codes", "9999"},
      {"--history", "2026-10"},
  };
  for (const QStringList& arguments : wrong) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_FALSE(outcome.err.isEmpty());
  }
  // Exit 2 stands for arguments that are refused, against 1 above for a month that is in the wrong
  // state.
  EXPECT_EQ(ClosedThrough(*db_), std::nullopt);
}
