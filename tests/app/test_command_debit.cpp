// hoseikyu --accounts-import, --accounts-export and --debit-request run as a
// job runs them: the program itself, from a folder with its settings, with
// no display; their exit codes and what they say, the request's refusals of
// a debit date past and of a month requested before without --again, and
// --help naming the bank table beside the program.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/bank_holidays.h"
#include "debit_settings_fixture.h"
#include "ledger/accounts/account_csv.h"
#include "ledger/debit_request/debit_request_log.h"
#include "ledger/debit_request/debit_settings.h"
#include "ledger/schema/program_tables.h"
#include "screen_ledger_fixture.h"
#include "program_folder.h"

namespace {

struct DebitCommandRun {
  int exitCode = -1;
  QString out;
  QString err;
};

}  // namespace

class DebitCommandTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    AddMissingProgramTables(*db_);
    for (const char* table : {"HOSEIKYU_ACCOUNT", "HOSEIKYU_ACCOUNT_HISTORY",
                              "HOSEIKYU_DEBIT_REQUEST", "HOSEIKYU_DEBIT_REQUEST_ROW"})
      exec(QString("DELETE FROM ") + table);
    exec("DELETE FROM HOSEIKYU_SETTING WHERE SETTING_NAME STARTING WITH 'debit/'");
    folder_.writeSettings(scratch_->settings());
    folder_.installProgram();
    ASSERT_TRUE(work_.isValid());
    addPatient({.id = 1, .code = QString("001")});
    addBalance(1, "2026/11/01", "0", "8000", "0", "8000");
    addPatient({.id = 2, .code = QString("002")});
    addBalance(2, "2026/11/01", "0", "3000", "0", "3000");
  }

  DebitCommandRun run(const QStringList& arguments) {
    const TempProgramFolder::Run ran = folder_.runProgram(arguments, work_.path());
    return {ran.exitCode, ran.outText, ran.err};
  }

  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(work_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  int accounts() { return rows("SELECT COUNT(*) FROM HOSEIKYU_ACCOUNT")[0][0].toInt(); }
  int requests() { return rows("SELECT COUNT(*) FROM HOSEIKYU_DEBIT_REQUEST")[0][0].toInt(); }

  // The settings and patient 001's account.
  void prepareRequest() {
    WriteDebitSettings(*db_, WritableDebitSettings());
    writeFile("a.csv", (kAccountCsvHeader + "\r\n001,0005,001,1,1234567,ﾔﾏﾀﾞ,,\r\n").toUtf8());
    ASSERT_EQ(run({"--accounts-import", "a.csv"}).exitCode, 0);
  }

  TempProgramFolder folder_;
  QTemporaryDir work_;
};

TEST_F(DebitCommandTest, AccountsImportRefusesBadLinesStoresNothingAndExportsWhatIsStored) {
  const QString header = kAccountCsvHeader + "\r\n";
  writeFile("bad.csv", (header + "001,0005,001,1,1234567,ﾔﾏﾀﾞ,,\r\n002,0005,001,4,1234567,ｽｽﾞｷ,,\r\n"
                                 "003,0005,001,1,1234567,ｻﾄｳ,,\r\n")
                           .toUtf8());
  const DebitCommandRun bad = run({"--accounts-import", "bad.csv"});
  EXPECT_EQ(bad.exitCode, 1) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains("3行目: 預金種目")) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains("4行目: 利用者コード")) << bad.err.toStdString();
  EXPECT_EQ(accounts(), 0);

  writeFile("good.csv", (header + "001,0005,001,1,1234567,ﾔﾏﾀﾞ,,\r\n").toUtf8());
  const DebitCommandRun good = run({"--accounts-import", "good.csv"});
  EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
  EXPECT_EQ(accounts(), 1);

  EXPECT_EQ(run({"--accounts-import", "missing.csv"}).exitCode, 2);
  EXPECT_EQ(run({"--accounts-import"}).exitCode, 2);

  const DebitCommandRun exported = run({"--accounts-export", "out.csv"});
  EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  QFile out(work_.filePath("out.csv"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "\xEF\xBB\xBF" + (header + "001,0005,001,1,1234567,ﾔﾏﾀﾞ,,\r\n").toUtf8());
}

// --help names the bank table beside the program: a file dropped there is
// the one used; without one, the file it looked for.
TEST_F(DebitCommandTest, HelpNamesTheBankTableBesideTheProgram) {
  const DebitCommandRun missing = run({"--help"});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_TRUE(missing.out.contains("全銀協の一覧 " + folder_.filePath("zengin.tsv") +
                                   " を読めませんでした（ファイルがありません）。"))
      << missing.out.toStdString();

  folder_.write("zengin.tsv", "zengin-code\t9.9.9-test\n0001\tテスト銀行\tテストギンコウ\n");
  const DebitCommandRun present = run({"--help"});
  EXPECT_EQ(present.exitCode, 0);
  EXPECT_TRUE(present.out.contains("zengin.tsv (プログラムのフォルダ、zengin-code 9.9.9-test)"))
      << present.out.toStdString();
  EXPECT_FALSE(present.out.contains("読めませんでした")) << present.out.toStdString();
}

TEST_F(DebitCommandTest, DebitRequestExitsZeroOneOrTwoAsItWritesLeavesOutOrCannot) {
  // Months ahead, so that their debit dates are well ahead of today; the
  // balances of November carry into them.
  const QDate today = QDate::currentDate();
  const QDate ahead = QDate(today.year(), today.month(), 1).addMonths(2);
  const QString month = ahead.toString("yyyy-MM");
  const QString nextMonth = ahead.addMonths(1).toString("yyyy-MM");
  const QDate nextMonthDay = NextBankBusinessDay(ahead.addMonths(1).addDays(20));
  // No 委託者コード: nothing written.
  const DebitCommandRun unset = run({"--debit-request", month, "--out", "irai.txt"});
  EXPECT_EQ(unset.exitCode, 2);
  EXPECT_TRUE(unset.err.contains("委託者コード")) << unset.err.toStdString();
  EXPECT_FALSE(QFile::exists(work_.filePath("irai.txt")));

  prepareRequest();

  // 002 owes and has no account: written, and said.
  const DebitCommandRun some = run({"--debit-request", month, "--out", "irai.txt"});
  EXPECT_EQ(some.exitCode, 1) << some.err.toStdString();
  EXPECT_TRUE(some.err.contains("002")) << some.err.toStdString();
  EXPECT_TRUE(some.err.contains("口座なし")) << some.err.toStdString();
  EXPECT_TRUE(some.out.contains(DebitDateOfMonth(ahead, DebitSettings{}).toString("yyyy/MM/dd")))
      << some.out.toStdString();
  QFile file(work_.filePath("irai.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), 4 * 122);

  writeFile("b.csv", (kAccountCsvHeader + "\r\n002,0005,001,1,2222222,ｽｽﾞｷ,,\r\n").toUtf8());
  ASSERT_EQ(run({"--accounts-import", "b.csv"}).exitCode, 0);
  const DebitCommandRun all = run({"--debit-request", nextMonth, "--out", "all.txt", "--date",
                                   nextMonthDay.toString("yyyy-MM-dd")});
  EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
  EXPECT_TRUE(all.out.contains("2件 11000円")) << all.out.toStdString();

  EXPECT_EQ(run({"--debit-request", "2026-11", "--out", "x.txt", "--date", "2026-11-28"}).exitCode, 2);
  EXPECT_EQ(run({"--debit-request", "2026-13", "--out", "x.txt"}).exitCode, 2);
  EXPECT_EQ(run({"--debit-request", "2026-11"}).exitCode, 2);
  EXPECT_FALSE(QFile::exists(work_.filePath("x.txt")));
}

TEST_F(DebitCommandTest, DebitRequestRefusesAPastDateWarnsOfACloseOneAndWritesAMonthAgainOnlyWithAgain) {
  prepareRequest();
  const QDate today = QDate::currentDate();
  const QString month = today.toString("yyyy-MM");

  // A business day before today: exit 2, nothing written or logged.
  const QDate past = BankBusinessDaysBefore(today, 1);
  const DebitCommandRun refused =
      run({"--debit-request", month, "--out", "past.txt", "--date", past.toString("yyyy-MM-dd")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains("引落日 " + past.toString("yyyy/MM/dd") + " は過ぎています"))
      << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(work_.filePath("past.txt")));
  EXPECT_EQ(requests(), 0);

  // The next business day, closer than the 5 the bank needs: written, with
  // a warning naming the date and the day the file should have reached the
  // bank (exit 1 for 002, left out).
  const QDate soon = NextBankBusinessDay(today.addDays(1));
  const QStringList soonRequest = {"--debit-request", month, "--date", soon.toString("yyyy-MM-dd"), "--out"};
  const DebitCommandRun close = run(soonRequest + QStringList{"first.txt"});
  EXPECT_EQ(close.exitCode, 1) << close.err.toStdString();
  EXPECT_TRUE(close.err.contains("警告: 引落日 " + soon.toString("yyyy/MM/dd") + " まで日がありません。"))
      << close.err.toStdString();
  EXPECT_TRUE(close.err.contains(BankBusinessDaysBefore(soon, 5).toString("yyyy/MM/dd") + " までに"))
      << close.err.toStdString();
  EXPECT_TRUE(QFile::exists(work_.filePath("first.txt")));

  // The month again: refused without --again, naming the earlier request.
  const std::optional<LoggedDebitRequest> earlier = LastDebitRequestOfMonth(*db_, QDate(today.year(), today.month(), 1));
  ASSERT_TRUE(earlier);
  const QString named = earlier->writtenAt.toString("yyyy/MM/dd HH:mm") + " に作成しています（引落日 " +
                        soon.toString("yyyy/MM/dd") + "、1件 8,000円）。";
  const DebitCommandRun twice = run(soonRequest + QStringList{"second.txt"});
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_TRUE(twice.err.contains(named)) << twice.err.toStdString();
  EXPECT_TRUE(twice.err.contains("--again")) << twice.err.toStdString();
  EXPECT_FALSE(QFile::exists(work_.filePath("second.txt")));
  EXPECT_EQ(requests(), 1);

  // With --again: written, both logged.
  const DebitCommandRun again = run(soonRequest + QStringList{"second.txt", "--again"});
  EXPECT_EQ(again.exitCode, 1) << again.err.toStdString();
  EXPECT_TRUE(again.err.contains(named)) << again.err.toStdString();
  EXPECT_TRUE(QFile::exists(work_.filePath("second.txt")));
  EXPECT_EQ(rows("SELECT FILE_NAME FROM HOSEIKYU_DEBIT_REQUEST ORDER BY REQUEST_ID"),
            QList<QStringList>({{QDir(work_.path()).absoluteFilePath("first.txt")},
                                {QDir(work_.path()).absoluteFilePath("second.txt")}}));
}
