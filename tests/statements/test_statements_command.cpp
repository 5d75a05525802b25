// hoseikyu --statements run as a separate program from a folder of its own
// (its settings files beside it), with no display.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "pdf_reader.h"
#include "program_folder.h"
#include "statements_fixture.h"

namespace {

struct CommandRun {
  int exitCode = -1;
  QString out;
  QString err;
};

}  // namespace

class StatementsCommandTest : public StatementsTest {
 protected:
  void SetUp() override {
    StatementsTest::SetUp();
    fillMonth();
    folder_.writeSettings(scratch_->settings());
    writeIni("T1234567890123");
    const QString program = folder_.filePath("hoseikyu");
    ASSERT_TRUE(QFile::copy(HOSEIKYU_EXECUTABLE, program));
  }

  void writeIni(const QString& registrationNumber) {
    folder_.write("hoseikyu.ini",
                  ("[office]\nName=ほのか介護サービス\nRegistrationNumber=" + registrationNumber +
                   "\n")
                      .toUtf8());
  }

  CommandRun run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(out_.path());
    process.start(folder_.filePath("hoseikyu"), arguments);
    if (!process.waitForFinished(120000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  TempProgramFolder folder_;
  QTemporaryDir out_;
};

TEST_F(StatementsCommandTest, WritesTheMonthAndSaysWhatItWrote) {
  const CommandRun all = run({"--statements", "2026-11", "--out", "month.pdf"});
  ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
  const QString pdf = out_.filePath("month.pdf");
  EXPECT_EQ(all.out.count('\n'), 1) << all.out.toStdString();
  EXPECT_TRUE(all.out.contains(pdf)) << all.out.toStdString();
  EXPECT_TRUE(all.out.contains("4ページ")) << all.out.toStdString();
  EXPECT_TRUE(all.err.contains("GONE")) << all.err.toStdString();  // the provider that is gone
  const QStringList pages = pdf_reader::PageTexts(pdf);
  ASSERT_EQ(pages.size(), 4);
  EXPECT_TRUE(pages[0].contains("請求書兼領収書"));
  EXPECT_TRUE(pdf_reader::Fonts(pdf).contains("IPAexGothic"));

  const CommandRun some = run({"--statements", "2026-11", "--out", "some.pdf", "--kind", "receipt",
                        "--codes", "003,001"});
  ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
  const QStringList receipts = pdf_reader::PageTexts(out_.filePath("some.pdf"));
  ASSERT_EQ(receipts.size(), 2);
  EXPECT_TRUE(receipts[0].contains("上田"));
  EXPECT_TRUE(receipts[1].contains("青木"));
  EXPECT_FALSE(receipts[0].contains("請求書"));
}

TEST_F(StatementsCommandTest, RefusesWithAReasonAndWritesNothing) {
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* reason;
  };
  const QList<Case> cases = {
      {{"--statements"}, 2, "請求年月"},
      {{"--statements", "2026-13", "--out", "x.pdf"}, 2, "請求年月が読めません"},
      {{"--statements", "2026-11"}, 2, "--out"},
      {{"--statements", "2026-11", "--out", "x.pdf", "--kind", "all"}, 2, "--kind"},
      {{"--statements", "2026-11", "--out", "x.pdf", "--page", "1"}, 2, "--page"},
      {{"--statements", "2026-11", "--out", "x.pdf", "--codes", "001,999"}, 1, "999"},
      {{"--statements", "2027-01", "--out", "x.pdf"}, 1, "令和9年1月分"},
      {{"--statements", "2026-11", "--out", "missing/x.pdf"}, 1, "保存先のフォルダがありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(c.reason)) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
  }
  writeIni("T123");
  const CommandRun badNumber = run({"--statements", "2026-11", "--out", "x.pdf"});
  EXPECT_EQ(badNumber.exitCode, 1);
  EXPECT_TRUE(badNumber.err.contains("登録番号")) << badNumber.err.toStdString();
  EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(StatementsCommandTest, HelpListsTheCommand) {
  const CommandRun help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("--statements YYYY-MM --out FILE.pdf"));
  EXPECT_TRUE(help.out.contains("--kind"));
  EXPECT_TRUE(help.out.contains("終了コード"));
}
