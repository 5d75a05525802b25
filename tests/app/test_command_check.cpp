// hoseikyu --check and --repair run as a nightly job runs them: the program
// itself, from a folder with its settings, with no display.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "broken_ledger.h"
#include "scripted_platform.h"
#include "program_folder.h"
#include "terminal_run.h"

class CommandCheck : public BrokenLedgerTest {
 protected:
  ScriptedPlatform platform_;
  void SetUp() override {
    BrokenLedgerTest::SetUp();
    folder_.writeSettings(scratch_->settings());
    folder_.installProgram();
    addPatient({.id = kBilledSum, .code = QString("B-2")});
    ASSERT_TRUE(backupDir_.isValid());
  }

  using Outcome = TempProgramFolder::Run;
  Outcome run(const QStringList& arguments) { return folder_.runProgram(arguments); }

  TempProgramFolder folder_;
  QTemporaryDir backupDir_;
};

TEST_F(CommandCheck, CheckPrintsOneLinePerBreakAndExitsOneThenZeroWhenInStep) {
  fillBrokenLedger();
  const Outcome broken = run({"--check"});
  EXPECT_EQ(broken.exitCode, 1) << broken.err.toStdString();
  ASSERT_GE(broken.out.size(), 15);
  EXPECT_EQ(broken.out[0], "B-2\t2007-10\t1\t1000\t1200");
  EXPECT_EQ(broken.out[4], "[6]\t2007-11\t5\t-\t800");
  EXPECT_EQ(broken.out[13], "[9]\t2007-10\t1\t922337203685477.5806\t922337203685477.5807");
  EXPECT_EQ(broken.out[14], "食い違い 14 件");

  exec("DELETE FROM zandaka");
  exec("DELETE FROM seikyu");
  exec("DELETE FROM nyukin");
  const Outcome clean = run({"--check"});
  EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
  EXPECT_EQ(clean.out, QStringList{"食い違いはありません。"});
}

TEST_F(CommandCheck, RepairWithoutYesWritesNothingWithYesRepairsAfterTheBackup) {
  fillBrokenLedger();
  const Outcome dryRun = run({"--repair", "--backup", backupDir_.path()});
  EXPECT_EQ(dryRun.exitCode, 1) << dryRun.err.toStdString();
  ASSERT_FALSE(dryRun.out.isEmpty());
  EXPECT_TRUE(dryRun.out.last().startsWith("7 人の利用者の 11 行 (うち追加 2 行)"));
  EXPECT_TRUE(QDir(backupDir_.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(FindLedgerBreaks(*db_), brokenLedgerBreaks());

  const Outcome repair = run({"--repair", "--backup", backupDir_.path(), "--yes"});
  EXPECT_EQ(repair.exitCode, 0) << repair.err.toStdString();
  EXPECT_EQ(QDir(backupDir_.path()).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(FindLedgerBreaks(*db_).size(), 2u);  // the two off the first day
}

TEST_F(CommandCheck, ErrorsExitTwoAndChangeNothing) {
  fillBrokenLedger();
  struct Case {
    const char* what;
    QStringList arguments;
  };
  const QList<Case> cases = {
      {"no backup folder given", {"--repair", "--yes"}},
      {"a backup folder that is not there",
       {"--repair", "--backup", QDir(backupDir_.path()).filePath("missing"), "--yes"}},
      {"an argument --check does not take", {"--check", "--yes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(result.err.isEmpty());
  }
  folder_.writeSettings([&] {
    DbSettings wrong = scratch_->settings();
    wrong.Path += ".missing";
    return wrong;
  }());
  const Outcome noDatabase = run({"--check"});
  EXPECT_EQ(noDatabase.exitCode, 2);
  EXPECT_TRUE(noDatabase.err.startsWith("点検できませんでした")) << noDatabase.err.toStdString();
  EXPECT_EQ(FindLedgerBreaks(*db_), brokenLedgerBreaks());
}

// At a terminal the long commands say on one line of standard error what
// they are doing and how far they have come, rewritten in place and ended
// with a newline; their results are the same.  A job reading standard error
// gets none of it.
TEST_F(CommandCheck, ProgressShowsOnATerminalAndNotInAPipe) {
  fillBrokenLedger();
  struct Case {
    QStringList arguments;
    QString doing;
  };
  const QList<Case> cases = {
      {{"--check"}, "帳簿を点検しています。"},
      {{"--repair", "--backup", backupDir_.path()}, "修復する行を調べています。"},
      {{"--repair", "--backup", backupDir_.path(), "--yes"}, "帳簿を修復しています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doing.toStdString());
    // --yes repairs: its run in a pipe would find nothing left to do.
    const bool repairs = c.arguments.contains("--yes");
    const Outcome piped = repairs ? Outcome{} : run(c.arguments);
    const TerminalRun terminal =
        RunOnTerminal(folder_.filePath("hoseikyu"), c.arguments, TempProgramFolder::jobEnvironment());
    const QString shown = QString::fromUtf8(terminal.terminal);
    // The terminal turns "\n" into "\r\n"; "\x1b[K" clears what a longer
    // earlier line left.
    const QRegularExpression finalLine("\r" + QRegularExpression::escape(c.doing) +
                                       " \\((\\d+) / \\1 件\\)\x1b\\[K\r\n$");
    EXPECT_TRUE(shown.startsWith("\r" + c.doing)) << shown.toStdString();
    EXPECT_TRUE(finalLine.match(shown).hasMatch()) << shown.toStdString();
    EXPECT_EQ(shown.count('\n'), 1) << shown.toStdString();
    if (repairs) {
      EXPECT_EQ(terminal.exitCode, 0);
      EXPECT_TRUE(QString::fromUtf8(terminal.out).contains("を修復しました。"));
      continue;
    }
    EXPECT_EQ(terminal.exitCode, piped.exitCode);
    EXPECT_EQ(QString::fromUtf8(terminal.out).split('\n', Qt::SkipEmptyParts), piped.out);
    EXPECT_EQ(piped.err, QString());
  }
}
