#include "startup/provisioning.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <optional>

#include "app_info.h"
#include "platform/platform.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/schema/program_tables.h"

namespace {

const char kCrLf[] = "\r\n";

bool seikyuTableExistsNow() {
  try {
    Db db(dbSettings());
    return ExistingLedgerTables(db).contains("SEIKYU");
  } catch (const DbError&) {
    return false;
  }
}

// The first ledger table that holds a row; nothing when all are empty or
// absent.  Throws DbError.
std::optional<QString> ledgerTableWithRows(Db& db) {
  for (const QString& table : ExistingLedgerTables(db)) {
    // The name comes from the fixed list in ExistingLedgerTables.
    QSqlQuery rows = db.query("SELECT FIRST 1 1 FROM " + table);
    const bool hasRows = rows.next();
    CheckQuery(rows);
    if (hasRows) return table;
  }
  return std::nullopt;
}

// Creation replaces empty tables only.  False, after telling the user, when
// a table holds rows or the tables cannot be read.
bool ledgerTablesMayBeReplaced() {
  std::optional<QString> tableWithRows;
  try {
    Db db(dbSettings());
    tableWithRows = ledgerTableWithRows(db);
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QString("テーブルを作成できませんでした。") + kCrLf + error.description());
    return false;
  }
  if (!tableWithRows) return true;
  ShowMessage(MsgIcon::Error, MsgButtons::Ok,
              "テーブル " + *tableWithRows + " にはデータがあるため、テーブルを作成できません。" +
                  kCrLf + "データを残したまま、データベースの状態を確認してください。");
  return false;
}

// A tarball install has bin/isql below the Firebird folder; Debian's package
// puts isql-fb on the PATH instead.  An empty folder would make JoinPath give
// "/bin/isql", which on Linux may be unixODBC's tool of the same name.
QString isqlProgram(const QString& firebirdRoot) {
  if (!firebirdRoot.isEmpty()) {
    const QString bundled = JoinPath(firebirdRoot, "bin/isql");
    const QFileInfo info(bundled);
    if (info.isFile() && info.isExecutable()) return bundled;
  }
  return "isql-fb";
}

// The line of isql's output that says what went wrong: its first line, unless
// that is only the "Statement failed, SQLSTATE = …" heading.
QString firstErrorLine(const QString& output) {
  for (const QString& raw : output.split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith("Statement failed")) continue;
    return line;
  }
  return {};
}

// The database as isql names it: server:path, with the port after the
// server when the settings give another one than Firebird's own, so the
// tables go to the same server that the program connects to.
QString isqlDatabase(const DbSettings& s) {
  const QString port = s.Port.trimmed();
  const QString server = port.isEmpty() || port == "3050" ? s.Server : s.Server + "/" + port;
  return server + ":" + s.Path;
}

// Runs one script with isql.  The password goes through the environment so
// that it never shows in the process list; -b makes a failing statement end
// the run with a non-zero status.
ToolResult runScript(const QString& scriptPath) {
  const DbSettings& s = dbSettings();
  const QStringList arguments{isqlDatabase(s), "-b", "-q", "-i", scriptPath, "-u", s.UserName};
  QProcessEnvironment credentials;
  credentials.insert("ISC_PASSWORD", s.Password);
  return platform().runTool(isqlProgram(s.FirebirdRoot), arguments, credentials);
}

// The tables that later versions added, on a database whose ledger tables
// are there.  False, after telling the user, when they cannot be made.
bool addProgramTables(Db& db) {
  try {
    AddMissingProgramTables(db);
    return true;
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QString("テーブルを作成できませんでした。") + kCrLf + error.description());
    return false;
  }
}

bool userConfirmsCreation() {
  const QString prompt = QString("ホロネアデータベース内に ") + QString::fromUtf8(app::kTitle) +
                         "用のテーブルを作成します。";
  return ShowMessage(MsgIcon::Warning, MsgButtons::OkCancel, prompt) == MsgAnswer::Ok;
}

void reportCreationFailure(const QString& toolOutput) {
  QString text = "テーブルを作成できませんでした。";
  const QString detail = firstErrorLine(toolOutput);
  if (!detail.isEmpty()) text += kCrLf + detail;
  ShowMessage(MsgIcon::Error, MsgButtons::Ok, text);
}

}  // namespace

QStringList ExistingLedgerTables(Db& db) {
  QSqlQuery q = db.query(
      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
      " WHERE RDB$RELATION_NAME IN ('SEIKYU', 'NYUKIN', 'ZANDAKA') ORDER BY RDB$RELATION_NAME");
  QStringList tables;
  while (q.next()) tables << q.value(0).toString();
  CheckQuery(q);
  return tables;
}

bool EnsureTables() {
  {
    std::unique_ptr<Db> db = OpenDatabaseChecked();
    if (!db) return false;
    // A catalogue that cannot be read says nothing about the tables: never
    // take that as their absence, which would lead to the drop script.
    try {
      if (ExistingLedgerTables(*db).contains("SEIKYU")) return addProgramTables(*db);
    } catch (const DbError& error) {
      ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                  QString("テーブルの有無を確認できませんでした。") + kCrLf + error.description());
      return false;
    }
  }
  // The connection is closed before isql runs, so that it holds nothing the
  // drop script might need.
  return CreateTables();
}

bool CreateTables() {
  if (!ledgerTablesMayBeReplaced()) return false;
  if (!userConfirmsCreation()) return false;

  const QStringList scripts{JoinPath(ProgramFolder(), "hoseikyu_drop.sql"),
                            JoinPath(ProgramFolder(), "hoseikyu.sql")};
  for (const QString& script : scripts) {
    const ToolResult run = runScript(script);
    if (!run.started) return false;
    if (run.exitCode != 0) {
      reportCreationFailure(run.output);
      return false;
    }
  }
  if (!seikyuTableExistsNow()) {
    reportCreationFailure({});
    return false;
  }
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, "テーブルを作成しました。");
  std::unique_ptr<Db> db = OpenDatabaseChecked();
  return db && addProgramTables(*db);
}
