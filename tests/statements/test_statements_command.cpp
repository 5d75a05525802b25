// hoseikyu --statements run as a separate program from a folder of its own
// (its settings files beside it), with no display.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "pdf_reader.h"
#include "program_folder.h"
#include "terminal_run.h"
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
    ASSERT_TRUE(installPrintFonts(true));
  }

  // The program's print fonts in its folder, as the build puts them beside
  // it, or none.
  bool installPrintFonts(bool install) {
    QDir fonts(folder_.filePath("fonts"));
    if (!install) return fonts.removeRecursively();
    const QDir built(HOSEIKYU_PROGRAM_DIR "/fonts");
    const QStringList files = built.entryList(QDir::Files);
    if (!fonts.mkpath(".") || !files.contains("hoseikyu-gothic.ttf")) return false;
    for (const QString& file : files)
      if (!fonts.exists(file) && !QFile::copy(built.filePath(file), fonts.filePath(file)))
        return false;
    return true;
  }

  void writeIni(const QString& registrationNumber) {
    folder_.write("hoseikyu.ini",
                  ("[office]\nName=ほのか介護サービス\nRegistrationNumber=" + registrationNumber +
                   "\n")
                      .toUtf8());
  }

  // The test's own variables without a display; `environment` adds to or
  // replaces them, and one given empty is removed.
  static QProcessEnvironment programEnvironment(const QProcessEnvironment& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    for (const QString& name : environment.keys()) {
      if (environment.value(name).isEmpty())
        env.remove(name);
      else
        env.insert(name, environment.value(name));
    }
    return env;
  }

  // Runs the program in programEnvironment(environment).
  CommandRun run(const QStringList& arguments, const QProcessEnvironment& environment = {}) {
    QProcess process;
    process.setProcessEnvironment(programEnvironment(environment));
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
  EXPECT_TRUE(pdf_reader::EmbeddedFont(pdf, "HoseikyuGothic"))
      << pdf_reader::Fonts(pdf).toStdString();

  const CommandRun some = run({"--statements", "2026-11", "--out", "some.pdf", "--kind", "receipt",
                        "--codes", "003,001"});
  ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
  const QStringList receipts = pdf_reader::PageTexts(out_.filePath("some.pdf"));
  ASSERT_EQ(receipts.size(), 2);
  EXPECT_TRUE(receipts[0].contains("上田"));
  EXPECT_TRUE(receipts[1].contains("青木"));
  EXPECT_FALSE(receipts[0].contains("請求書"));
}

// A Japanese desktop: fontconfig, which reads the locale once at start, names
// the installed IPAex fonts by their Japanese names first.  The month prints
// under it as under the plain locale, with the program's own fonts, whose
// text reads back as printed, and without them, with the installed fonts.
TEST_F(StatementsCommandTest, PrintsUnderAJapaneseAndAPlainLocale) {
  struct Case {
    const char* lang;
    bool programFonts;
    const char* embedded;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", true, "HoseikyuGothic"},
      {"C.UTF-8", true, "HoseikyuGothic"},
      {"ja_JP.UTF-8", false, "IPAexGothic"},
      {"C.UTF-8", false, "IPAexGothic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.programFonts ? " with" : " without") +
                 " the program's fonts");
    ASSERT_TRUE(installPrintFonts(c.programFonts));
    QProcessEnvironment locale;
    locale.insert("LANG", c.lang);
    for (const char* overriding : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "FC_LANG"})
      locale.insert(overriding, "");
    const QString pdf = out_.filePath(QString("%1-%2.pdf").arg(c.lang).arg(c.programFonts));
    const CommandRun result = run({"--statements", "2026-11", "--out", pdf}, locale);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(pdf_reader::EmbeddedFont(pdf, c.embedded)) << pdf_reader::Fonts(pdf).toStdString();
    if (!c.programFonts) {
      // The installed fonts still print every page; their text layer is
      // not what this test reads.
      EXPECT_EQ(pdf_reader::RawText(pdf).count('\f'), 4);
      continue;
    }
    QStringList pages = pdf_reader::PageTexts(pdf);  // fails on a radical
    ASSERT_EQ(pages.size(), 4);
    for (QString& page : pages) page.replace(QRegularExpression("[ \\t]+"), " ");
    for (const char* expected : {"請求書兼領収書", "青木 一郎 様", "令和8年11月分", "利用者コード 001",
                                 "ご請求金額 18,540円", "ご入金日 令和8年11月27日"})
      EXPECT_TRUE(pages[0].contains(expected)) << expected << "\n" << pages[0].toStdString();
    EXPECT_TRUE(pages[3].contains("大野 四郎 様")) << pages[3].toStdString();
  }
}

// With neither the program's fonts nor any installed Japanese font the
// command says which fonts are missing and writes nothing.
TEST_F(StatementsCommandTest, WithoutJapaneseFontsSaysWhichAreMissing) {
  ASSERT_TRUE(installPrintFonts(false));
  // A fontconfig setup that knows no font folder at all.
  folder_.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  QProcessEnvironment noFonts;
  noFonts.insert("FONTCONFIG_FILE", folder_.filePath("fonts.conf"));
  const CommandRun result = run({"--statements", "2026-11", "--out", "x.pdf"}, noFonts);
  EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
  EXPECT_TRUE(result.err.contains("印刷に使う日本語フォント (IPAexゴシック, IPAex明朝) が見つかりません"))
      << result.err.toStdString();
  EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
  EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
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

// At a terminal the run says on one line of standard error how many of the
// month's statements it has drawn, and ends the line before its notes; in a
// pipe only the notes come.
TEST_F(StatementsCommandTest, ProgressShowsOnATerminalAndNotInAPipe) {
  const QStringList arguments = {"--statements", "2026-11", "--out", "month.pdf"};
  const CommandRun piped = run(arguments);
  ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
  EXPECT_FALSE(piped.err.contains("PDFファイルを作成しています")) << piped.err.toStdString();
  EXPECT_FALSE(piped.err.contains('\r')) << piped.err.toStdString();

  const TerminalRun terminal =
      RunOnTerminal(folder_.filePath("hoseikyu"), arguments, programEnvironment(), out_.path());
  EXPECT_EQ(terminal.exitCode, 0);
  EXPECT_EQ(QString::fromUtf8(terminal.out), piped.out);
  const QString shown = QString::fromUtf8(terminal.terminal);
  // The terminal turns "\n" into "\r\n"; "\x1b[K" clears what a longer
  // earlier line left.
  const QString last = "\rPDFファイルを作成しています... (4 / 4 件)\x1b[K\r\n";
  EXPECT_TRUE(shown.contains(last)) << shown.toStdString();
  EXPECT_GT(shown.indexOf("GONE"), shown.indexOf(last)) << shown.toStdString();
  EXPECT_EQ(pdf_reader::PageTexts(out_.filePath("month.pdf")).size(), 4);
}

TEST_F(StatementsCommandTest, HelpListsTheCommand) {
  const CommandRun help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("--statements YYYY-MM --out FILE.pdf"));
  EXPECT_TRUE(help.out.contains("--kind"));
  EXPECT_TRUE(help.out.contains("終了コード"));
}

TEST_F(StatementsCommandTest, WarnsWhenTheOfficeHasNoNameAndWritesAllTheSame) {
  folder_.write("hoseikyu.ini", QByteArray());
  const CommandRun nameless = run({"--statements", "2026-11", "--out", "month.pdf"});
  ASSERT_EQ(nameless.exitCode, 0) << nameless.err.toStdString();
  EXPECT_TRUE(nameless.err.contains("事業所名が設定されていません")) << nameless.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(out_.filePath("month.pdf")));
}

// The yearly statement from the command line: exit 0 with the file, 2 with
// the reason and no file.
TEST_F(StatementsCommandTest, YearlyReceiptsAreWrittenOrRefusedWithoutAFile) {
  const CommandRun year = run({"--yearly-receipts", "2026", "--out", "year.pdf"});
  ASSERT_EQ(year.exitCode, 0) << year.err.toStdString();
  EXPECT_TRUE(year.out.contains("3ページ")) << year.out.toStdString();
  // No provider of the fixture has its class set.
  EXPECT_TRUE(year.err.contains("医療費控除の区分が未設定")) << year.err.toStdString();
  const QStringList pages = pdf_reader::PageTexts(out_.filePath("year.pdf"));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains("年間領収書")) << pages[0].toStdString();
  EXPECT_TRUE(pages[0].contains("青木"));

  const CommandRun one = run({"--yearly-receipts", "2026", "--out", "one.pdf", "--codes", "004"});
  ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
  EXPECT_EQ(pdf_reader::PageTexts(out_.filePath("one.pdf")).size(), 1);

  struct Refused {
    QStringList arguments;
    const char* reason;
  };
  const Refused refused[] = {
      {{"--yearly-receipts", "2025", "--out", "none.pdf"}, "2025年中にご入金のある利用者はいません"},
      {{"--yearly-receipts", "R8", "--out", "none.pdf"}, "年 (例: 2026)"},
      {{"--yearly-receipts", "2026", "--out", "none.pdf", "--codes", "777"}, "777"},
      {{"--yearly-receipts", "2026"}, "--out"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.arguments.join(' ').toStdString());
    const CommandRun failed = run(r.arguments);
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_TRUE(failed.err.contains(QString::fromUtf8(r.reason))) << failed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out_.filePath("none.pdf")));
  }
}

// The command line numbers its receipts and logs its runs as the screen
// does: printed again, the same numbers with 再発行; a run that writes no
// file keeps nothing.
TEST_F(StatementsCommandTest, NumbersTheReceiptsAndLogsEachRun) {
  struct Case {
    QStringList arguments;
    const char* kind;
    int pages;
  };
  const Case cases[] = {
      {{"--statements", "2026-11", "--kind", "receipt", "--codes", "003,001"}, "receipt", 2},
      {{"--yearly-receipts", "2026", "--codes", "004"}, "yearly", 1},
  };
  static const QRegularExpression number("No\\. (\\d{6,})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QStringList numbers;
    for (const char* file : {"first.pdf", "again.pdf"}) {
      const CommandRun done = run(c.arguments + QStringList{"--out", file});
      ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
      const QStringList pages = pdf_reader::PageTexts(out_.filePath(file));
      ASSERT_EQ(pages.size(), c.pages);
      QStringList shown;
      for (const QString& page : pages) {
        shown << number.match(page).captured(1);
        EXPECT_EQ(page.contains("再発行"), QString(file) == "again.pdf") << page.toStdString();
      }
      EXPECT_FALSE(shown.contains(QString())) << shown.join(",").toStdString();
      if (!numbers.isEmpty()) EXPECT_EQ(shown, numbers);
      numbers = shown;
    }
    const QList<StatementRunEntry> runs = ReadStatementRuns(*db_);
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs.last().kind, c.kind);
    EXPECT_EQ(runs.last().patientCount, c.pages);
    EXPECT_EQ(runs.last().target, out_.filePath("again.pdf"));

    const int logged = int(runs.size());
    EXPECT_NE(run(c.arguments + QStringList{"--out", "missing/x.pdf"}).exitCode, 0);
    EXPECT_EQ(ReadStatementRuns(*db_).size(), logged);
  }
}
