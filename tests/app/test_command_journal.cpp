// hoseikyu --journal run as a job runs it: the program itself, from a folder
// with its settings, with no display; the file it writes for the product
// asked, the warning when the months were exported before, and exit 2 with
// the reason and no file.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "ledger/schema/program_tables.h"
#include "program_folder.h"
#include "screen_ledger_fixture.h"

namespace {

// Runs --journal as a separate process on a ledger with one claim and one payment, then compares
// exit code, output, error text, the written file and the rows recorded in the export table. SetUp
// must empty that table first, because a recorded export is what brings up the warning on a later
// run. The first test depends on its order: the second export overlaps the first and so must warn.
// The other test runs refused commands, which must leave neither a file nor a recorded export.
struct JournalCommandRun {
  int exitCode = -1;
  QString out;
  QString err;
};

}  // namespace

class JournalCommandTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    // The tables have to exist before the deletes below. Export rows or journal settings left by
    // another test could add a warning or change what is written.
    AddMissingProgramTables(*db_);
    exec("DELETE FROM HOSEIKYU_JOURNAL_EXPORT");
    exec("DELETE FROM HOSEIKYU_SETTING WHERE SETTING_NAME STARTING WITH 'journal/'");
    folder_.writeSettings(scratch_->settings());
    folder_.installProgram();
    ASSERT_TRUE(work_.isValid());
    addPatient({.id = 1, .code = QString("001")});
    // Claimed in December for service in November: the month asked for is 2026-12, while the sale
    // is dated 2026/11/30 in the journal.
    exec("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,provider_id,"
         "kingaku,remarks) VALUES (1,1,'2026/12/01','2026/11/01',1,'P1',8000,'')");
    exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,kingaku,"
         "remarks) VALUES (1,1,'2026/12/01','2026/12/28',NULL,8000,'口座振替')");
  }

  // The program is run with the work folder, so a relative name such as y.csv is the file that
  // written() reads back.
  JournalCommandRun run(const QStringList& arguments) {
    const TempProgramFolder::Run ran = folder_.runProgram(arguments, work_.path());
    return {ran.exitCode, ran.outText, ran.err};
  }

  // A file that cannot be opened gives an empty string, so the comparison fails instead of the
  // helper. The bytes are decoded as Windows Japanese text, not UTF-8.
  QString written(const QString& name) {
    QFile file(work_.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringDecoder cp932("windows-31j");
    return cp932.decode(file.readAll());
  }

  TempProgramFolder folder_;
  QTemporaryDir work_;
};

TEST_F(JournalCommandTest, WritesTheProductsFileAndWarnsWhenTheMonthsWereExportedBefore) {
  // Without --product the file comes out in the layout expected below, one line for the sale and
  // one for the payment.
  const JournalCommandRun yayoi = run({"--journal", "2026-12", "--out", "y.csv"});
  EXPECT_EQ(yayoi.exitCode, 0) << yayoi.err.toStdString();
  EXPECT_EQ(written("y.csv"),
            "2000,,,2026/11/30,売掛金,,,対象外,8000,0,売上高,,,非課売上,8000,0,"
            "令和8年11月分 介護保険利用者負担,,,0,,,0,0,no\r\n"
            "2000,,,2026/12/28,普通預金,,,対象外,8000,0,売掛金,,,対象外,8000,0,"
            "口座振替 12/28,,,0,,,0,0,no\r\n");
  EXPECT_TRUE(yayoi.err.isEmpty()) << yayoi.err.toStdString();

  // The range takes in December, which the run above exported, so this run warns of double posting
  // but still writes its file and exits 0.
  const JournalCommandRun mf = run({"--journal", "2026-11..2027-01", "--out", "m.csv", "--product", "mf"});
  EXPECT_EQ(mf.exitCode, 0) << mf.err.toStdString();
  EXPECT_TRUE(written("m.csv").startsWith("取引No,取引日,")) << written("m.csv").toStdString();
  EXPECT_TRUE(written("m.csv").contains(",非課税売上,")) << written("m.csv").toStdString();
  EXPECT_TRUE(mf.err.contains("令和8年12月分を ")) << mf.err.toStdString();
  EXPECT_TRUE(mf.err.contains("二重に計上")) << mf.err.toStdString();
  // One row for each of the two runs, although the second asked for three months.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_JOURNAL_EXPORT")[0][0], "2");
}

TEST_F(JournalCommandTest, ExitsTwoWithTheReasonAndNoFile) {
  struct Case {
    QStringList arguments;
    QString reason;
  };
  const QList<Case> cases = {
      {{"--journal", "2025-01", "--out", "a.csv"}, "書き出す売上も入金もありません"},
      {{"--journal", "2026-12", "--out", "a.csv", "--product", "sage"}, "会計ソフトが読めません"},
      {{"--journal", "2026-12..2026-11", "--out", "a.csv"}, "--journal の後に請求年月"},
      {{"--journal", "2026-12"}, "--out で書き出すファイル"},
      {{"--journal", "2026-12", "--out", "no-such-folder/a.csv"}, "ファイルに書き込めません"},
  };
  for (const Case& c : cases) {
    const JournalCommandRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(result.err.contains(c.reason)) << result.err.toStdString();
  }
  // Looked at once after all the cases, so a file left by any of them shows here.
  EXPECT_TRUE(QDir(work_.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_JOURNAL_EXPORT")[0][0], "0");
  EXPECT_TRUE(run({"--help"}).out.contains("--journal YYYY-MM[..YYYY-MM]"));
}
