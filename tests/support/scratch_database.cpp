/*
 * Makes and drops throw-away Firebird databases by feeding SQL to the isql-fb tool, and describes
 * them to the program as its own database settings. The constructor picks an unused name, creates
 * the database, runs the table scripts and lets the program add its remaining tables; the
 * destructor drops it all again. Host, port, folder and password come from the environment, with
 * local defaults.
 */
#include "scratch_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <atomic>
#include <stdexcept>

#include "ledger/schema/program_tables.h"

namespace {

// A variable that is set but empty counts as not set.
QString fromEnvironment(const char* name, const QString& otherwise) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? otherwise : value;
}

QString serverHost() { return fromEnvironment("FB_HOST", "127.0.0.1"); }
QString serverPort() { return fromEnvironment("FB_PORT", "3050"); }

QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return QString::fromUtf8(f.readAll());
}

// The process id keeps test programs running side by side apart, and the atomic counter keeps
// databases within one program apart: process 4711 gets scratch-4711-0.fdb, then
// scratch-4711-1.fdb.
QString newPath() {
  static std::atomic<int> counter{0};
  return QStringLiteral("%1/scratch-%2-%3.fdb")
      .arg(fromEnvironment("FB_DATA_DIR", "/var/lib/firebird/3.0/data/hoseikyu"))
      .arg(QCoreApplication::applicationPid())
      .arg(counter++);
}

// The script goes in on standard input and the login through the environment, not the command
// line. With -b isql stops at the first error and exits with a failure status, which becomes an
// exception here carrying the merged output.
QString runIsqlRaw(const QStringList& arguments, const QString& input) {
  QProcess isql;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ISC_USER", "SYSDBA");
  env.insert("ISC_PASSWORD", LocalServerPassword());
  isql.setProcessEnvironment(env);
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start("isql-fb", QStringList{"-b", "-q", "-ch", "UTF8"} + arguments);
  if (!isql.waitForStarted()) throw std::runtime_error("isql-fb cannot be started");
  isql.write(input.toUtf8());
  // The end of input is what makes isql finish; without it the unlimited wait below would not
  // return.
  isql.closeWriteChannel();
  isql.waitForFinished(-1);
  const QString output = QString::fromUtf8(isql.readAll());
  if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
    throw std::runtime_error("isql failed: " + output.toStdString());
  return output;
}

}  // namespace

// The environment wins over the config file. A config file without the entry gives an empty
// password, while one that cannot be read throws.
QString LocalServerPassword() {
  const QString fromEnv = qEnvironmentVariable("FIREBIRD_SYSDBA_PASSWORD");
  if (!fromEnv.isEmpty()) return fromEnv;
  const QString config = readFile(HOSEIKYU_SOURCE_DIR "/config/local-server.env");
  const QRegularExpressionMatch m =
      QRegularExpression("^FIREBIRD_SYSDBA_PASSWORD=(.*)$", QRegularExpression::MultilineOption)
          .match(config);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString RunIsql(const QString& database, const QString& script) {
  return runIsqlRaw({database}, script);
}

// The order matters: the product's tables come first, then the ledger's script, then the program's
// additions over an ordinary connection. Tables::None leaves the database empty.
ScratchDatabase::ScratchDatabase(Tables tables) : path_(newPath()) {
  runIsqlRaw({}, QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 "
                                "DEFAULT CHARACTER SET SJIS_0208;\n")
                     .arg(connectName()));
  if (tables != Tables::None) runSql(readFile(HOSEIKYU_SOURCE_DIR "/sql/product_schema.sql"));
  if (tables == Tables::ProductAndLedger) {
    runSql(readFile(HOSEIKYU_SOURCE_DIR "/sql/hoseikyu.sql"));
    // The tables the program adds at every start.
    AddMissingProgramTables(*open());
  }
}

// An exception leaving a destructor would end the whole test program, so a failed drop is
// swallowed.
ScratchDatabase::~ScratchDatabase() {
  try {
    runIsqlRaw({connectName()}, "DROP DATABASE;\n");
  } catch (const std::exception&) {
    // Left for the next test run's clean-up.
  }
}

QString ScratchDatabase::connectName() const {
  const QString port = serverPort();
  return serverHost() + (port == "3050" ? QString() : "/" + port) + ":" + path_;
}

DbSettings ScratchDatabase::settings() const {
  DbSettings s;
  s.DsnName = "horo5";
  s.Server = serverHost();
  s.Path = path_;
  s.UserName = "SYSDBA";
  s.Password = LocalServerPassword();
  s.CharSet = "SJIS_0208";
  s.Port = serverPort();
  return s;
}

// Overwrites the settings shared by the whole process and marks them as loaded, so the latest call
// decides which database is used.
void ScratchDatabase::useForProgram() const {
  dbSettings() = settings();
  settingsLoaded() = true;
}
