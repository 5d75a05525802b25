// scripts/demo-database.sh at a path of the test's choosing: it makes its
// database anew by dropping, through the server, the one it made before, and
// leaves any other file at the path as it is.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "qstring_printer.h"
#include "scratch_database.h"

namespace {

// exitCode stays -1 unless bash ended by itself, so a run that timed out or died from a signal
// cannot read as success.
struct ScriptRun {
  int exitCode = -1;
  QString output;
};

// Blocks until the script ends. The fixed arguments ask for three patients and no ledger, so only
// the path differs between the tests.
ScriptRun runDemoScript(const QString& path) {
  QProcess script;
  // Errors and normal output share one stream, so the tests find the script's messages in output
  // whichever one it wrote them to.
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start("bash", {HOSEIKYU_SOURCE_DIR "/scripts/demo-database.sh", "--no-ledger",
                        "--patients", "3", "--path", path});
  ScriptRun run;
  // The limit is 300000 ms, five minutes. After kill() the second wait lets the process end before
  // its QProcess is destroyed; the caller then gets -1 and no output.
  if (!script.waitForFinished(300000)) {
    script.kill();
    script.waitForFinished();
    return run;
  }
  // The exit code means something only after a normal exit, so a crash is turned into -1 here.
  run.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
  run.output = QString::fromUtf8(script.readAll());
  return run;
}

// A variable that is unset and one that is set to nothing both read as empty, and both give the
// default folder.
QString dataFolder() {
  const QString folder = qEnvironmentVariable("FB_DATA_DIR");
  return folder.isEmpty() ? "/var/lib/firebird/3.0/data/hoseikyu" : folder;
}

// Named as scratch databases are, so that test.sh removes one left behind.
QString scratchPath(const QString& what) {
  // The process id keeps test processes running side by side apart: process 4120 and "demo" give
  // scratch-4120-demo.fdb in the data folder.
  return QString("%1/scratch-%2-%3.fdb")
      .arg(dataFolder())
      .arg(QCoreApplication::applicationPid())
      .arg(what);
}

QString connectName(const QString& path) {
  const QString host = qEnvironmentVariable("FB_HOST", "127.0.0.1");
  const QString port = qEnvironmentVariable("FB_PORT", "3050");
  return host + "/" + port + ":" + path;
}

bool onLocalServer() {
  return qEnvironmentVariable("FB_HOST", "127.0.0.1") == "127.0.0.1" &&
         qEnvironmentVariable("FB_PORT", "3050") == "3050";
}

}  // namespace

TEST(DemoDatabaseScript, MakesItsOwnDatabaseAnewAndLeavesAnyOtherDatabase) {
  const QString path = scratchPath("demo");
  const QString demo = connectName(path);

  ScriptRun run = runDemoScript(path);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  // This table is the mark of the first database: it can be missing after the second run only if
  // the database was made anew.
  RunIsql(demo, "CREATE TABLE LEFT_BEHIND (X INTEGER);\nCOMMIT;\n");
  run = runDemoScript(path);
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  // The word boundaries make 0 match only as a number of its own, so a count of 10 would not pass.
  EXPECT_TRUE(RunIsql(demo, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME="
                            "'LEFT_BEHIND';\n")
                  .contains(QRegularExpression("\\b0\\b")))
      << "made anew";
  EXPECT_TRUE(RunIsql(demo, "SELECT COUNT(*) FROM PATIENT;\n").contains(QRegularExpression("\\b3\\b")));

  // This database comes from ScratchDatabase and not from the script, so the script has to refuse
  // it. The row with 7 shows afterwards that its data survived.
  ScratchDatabase other;
  other.runSql("CREATE TABLE KEEP_ME (X INTEGER);\nINSERT INTO KEEP_ME VALUES (7);\nCOMMIT;\n");
  run = runDemoScript(other.path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.output.contains("is a database that this script did not make")) << run.output.toStdString();
  EXPECT_TRUE(other.runSql("SELECT X FROM KEEP_ME;\n").contains(QRegularExpression("\\b7\\b")))
      << "the other database is whole";

  RunIsql(demo, "DROP DATABASE;\n");
}

TEST(DemoDatabaseScript, LeavesAFileThatIsNoDatabase) {
  const QString path = scratchPath("not-a-database");
  QFile file(path);
  // The server check comes first, so with another host or port no file is created before the test
  // is skipped.
  if (!onLocalServer() || !file.open(QIODevice::WriteOnly))
    GTEST_SKIP() << "the server's folder is not this test's to write";
  file.write("a letter, not a database\n");
  // Closing writes out the buffered bytes, so the script meets the whole file.
  file.close();

  const ScriptRun run = runDemoScript(path);

  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.output.contains("is left as it is")) << run.output.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the file is still there";
  EXPECT_EQ(file.readAll(), "a letter, not a database\n");
  file.close();
  file.remove();
}
