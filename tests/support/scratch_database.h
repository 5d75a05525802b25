#pragma once
// A throw-away database on the local Firebird server (127.0.0.1:3050), made
// with the billing product's tables and, by default, the ledger tables.
// FB_HOST, FB_PORT and FB_DATA_DIR point the tests at another server, and
// at a folder there that its user may write, as they do for the scripts.

#include <QString>
#include <memory>

#include "db/database.h"
#include "db/settings.h"

// The local server's SYSDBA password: FIREBIRD_SYSDBA_PASSWORD, or the value
// in config/local-server.env.
QString LocalServerPassword();

// Runs isql against a database with the local server's login; returns the
// tool's output and throws std::runtime_error when it fails.
QString RunIsql(const QString& database, const QString& script);

class ScratchDatabase {
 public:
  enum class Tables { ProductAndLedger, ProductOnly, None };
  explicit ScratchDatabase(Tables tables = Tables::ProductAndLedger);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  const QString& path() const { return path_; }
  QString connectName() const;
  DbSettings settings() const;
  // Makes the program's settings point here, as if read at start-up.
  void useForProgram() const;
  std::unique_ptr<Db> open() const { return std::make_unique<Db>(settings()); }
  // Runs an SQL script through isql (UTF8 client charset).
  QString runSql(const QString& script) const { return RunIsql(connectName(), script); }

 private:
  QString path_;
};
