#include "ledger/schema/ledger_tables.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include "db/database.h"
#include "db/settings.h"

namespace {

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

// The database as isql names it: server:path, with the port after the
// server when the settings give another one than Firebird's own, so the
// tables go to the same server that the program connects to.
QString isqlDatabase(const DbSettings& s) {
  const QString port = s.Port.trimmed();
  const QString server = port.isEmpty() || port == "3050" ? s.Server : s.Server + "/" + port;
  return server + ":" + s.Path;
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

std::optional<QString> LedgerTableWithRows(Db& db) {
  for (const QString& table : ExistingLedgerTables(db)) {
    // The name comes from the fixed list in ExistingLedgerTables.
    QSqlQuery rows = db.query("SELECT FIRST 1 1 FROM " + table);
    const bool hasRows = rows.next();
    CheckQuery(rows);
    if (hasRows) return table;
  }
  return std::nullopt;
}

// The password goes through the environment so that it never shows in the
// process list; -b makes a failing statement end the run with a non-zero
// status.
ToolResult RunTableScript(const QString& scriptPath) {
  const DbSettings& s = dbSettings();
  const QStringList arguments{isqlDatabase(s), "-b", "-q", "-i", scriptPath, "-u", s.UserName};
  QProcessEnvironment credentials;
  credentials.insert("ISC_PASSWORD", s.Password);
  return system().runTool(isqlProgram(s.FirebirdRoot), arguments, credentials);
}

QString FirstErrorLine(const QString& output) {
  for (const QString& raw : output.split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith("Statement failed")) continue;
    return line;
  }
  return {};
}

