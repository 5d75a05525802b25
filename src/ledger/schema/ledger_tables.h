#pragma once
// The ledger tables (seikyu, nyukin, zandaka): whether the database has them,
// whether any holds rows, and the table scripts run with Firebird's isql that
// drop and create them.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/system.h"

class Db;

// The ledger tables the database has (SEIKYU, NYUKIN, ZANDAKA), read from the
// catalogue.  Throws DbError when the catalogue cannot be read.
QStringList ExistingLedgerTables(Db& db);

// The first ledger table that holds a row; nothing when all are empty or
// absent.  Throws DbError.
std::optional<QString> LedgerTableWithRows(Db& db);

// Runs one table script of the program's folder with isql against the
// database of the settings.
ToolResult RunTableScript(const QString& scriptPath);

// The line of isql's output that says what went wrong: its first line, unless
// that is only the "Statement failed, SQLSTATE = …" heading.
QString FirstErrorLine(const QString& output);
