// Command lines that make no sense, run as a job runs the program: each
// command names the argument that belongs to no option, with the form the
// option before it expects, or the option it does not take; exit 2, nothing
// on standard output and no file written.  The arguments are read before
// anything else: the folder has no settings.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "program_folder.h"

namespace {

struct BadCommandLine {
  QStringList arguments;
  const char* message;  // the last line of standard error
};

}  // namespace

TEST(CommandArguments, EachCommandNamesAnArgumentOfNoOptionAndAnOptionItDoesNotTake) {
  TempProgramFolder folder;
  const QString program = folder.filePath("hoseikyu");
  ASSERT_TRUE(QFile::copy(HOSEIKYU_PROGRAM_DIR "/hoseikyu", program));
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QList<BadCommandLine> cases = {
      {{"--statements", "2026-12", "--codes", "0166", "0120", "--out", "f.pdf"},
       "0120 はどのオプションの値でもありません。--codes は 0166,0120 "
       "のようにコンマで区切って指定します。"},
      {{"--statements", "2026-12", "2027-01", "--out", "f.pdf"},
       "2027-01 はどのオプションの値でもありません。--statements は請求年月を 2026-11 "
       "のように指定します。"},
      {{"--statements", "2026-12", "--out", "f.pdf", "--kind", "receipt", "invoice"},
       "invoice はどのオプションの値でもありません。--kind は both, invoice, receipt "
       "のどれかを指定します。"},
      {{"--statements", "2026-12", "--out", "--kind", "receipt"}, "--out の値がありません。"},
      {{"--statements", "2026-12", "--out", "f.pdf", "--pages", "1"},
       "--statements には使えないオプションです: --pages"},
      {{"--yearly-receipts", "2026", "--out", "y.pdf", "y2.pdf"},
       "y2.pdf はどのオプションの値でもありません。--out は書き出す PDF ファイルを1つ指定します。"},
      {{"--yearly-receipts", "2026", "--out", "y.pdf", "--codes"}, "--codes の値がありません。"},
      {{"--accounts-import", "a.csv", "b.csv"},
       "b.csv はどのオプションの値でもありません。--accounts-import は CSV "
       "ファイルを1つ指定します。"},
      {{"--accounts-export", "a.csv", "--all"},
       "--accounts-export には使えないオプションです: --all"},
      {{"--debit-request", "2026-11", "--out", "r.txt", "--date", "2026-11-27", "2026-11-30"},
       "2026-11-30 はどのオプションの値でもありません。--date は引落日を 2026-11-27 "
       "のように指定します。"},
      {{"--debit-request", "2026-11", "--out", "r.txt", "--again", "yes"},
       "yes はどのオプションの値でもありません。--again は値を取りません。"},
      {{"--check", "now"}, "now はどのオプションの値でもありません。--check は値を取りません。"},
      {{"--check", "--yes"}, "--check には使えないオプションです: --yes"},
      {{"--repair", "--backup", "old", "new"},
       "new はどのオプションの値でもありません。--backup はフォルダを1つ指定します。"},
      {{"--repair", "--backup", "old", "--yes", "please"},
       "please はどのオプションの値でもありません。--yes は値を取りません。"},
      {{"--repair", "--force"}, "--repair には使えないオプションです: --force"},
  };
  for (const BadCommandLine& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.start(program, c.arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    // Qt may say something of its own first (no runtime folder in a job).
    const QStringList err =
        QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(err.value(err.size() - 1), QString::fromUtf8(c.message))
        << err.join('\n').toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
  }
  EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList());
}
