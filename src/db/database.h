#pragma once
// The connection to the billing product's Firebird database and the helpers
// with which every statement is assembled.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>


struct DbSettings;

// A database failure: the driver's error number and its description.
class DbError : public std::runtime_error {
 public:
  DbError(int number, const QString& description);
  int number() const { return number_; }
  const QString& description() const { return description_; }

 private:
  int number_;
  QString description_;
};

// One open connection.  It is closed when the handle goes away; transactions
// (the "workspace") are begun, committed and rolled back on the handle.
class Db {
 public:
  explicit Db(const DbSettings& settings);  // throws DbError
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  QSqlDatabase& connection() { return db_; }

  // Runs a SELECT and returns it positioned before its first row, forward
  // only.  Throws DbError when it fails.
  QSqlQuery query(const QString& sql);
  // Executes a statement; throws DbError when it fails.
  void exec(const QString& sql);
  // The same with the statement's ? placeholders bound to `values` in order,
  // for text that people typed.
  void exec(const QString& sql, const QVariantList& values);

  void beginTrans();
  void commitTrans();
  void rollback();  // never throws
  bool inTransaction() const { return inTransaction_; }

 private:
  QString name_;
  QSqlDatabase db_;
  bool inTransaction_ = false;
};

// Rolls the handle's transaction back unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Db& db) : db_(db) { db_.beginTrans(); }
  ~Transaction() { if (!done_) db_.rollback(); }
  void commit() { db_.commitTrans(); done_ = true; }

 private:
  Db& db_;
  bool done_ = false;
};

// Throws DbError when the query's last step failed.  Call after every fetch
// loop: the driver ends next() silently on a fetch error.
void CheckQuery(const QSqlQuery& query);

QString BuildConnectString();

// The everyday opener: loads the settings when start-up has not, and opens a
// new connection.  Failures reach the caller as DbError.
std::unique_ptr<Db> OpenWorkDatabase();

// The start-up opener: on failure tells the user what to check and returns
// nothing.
std::unique_ptr<Db> OpenDatabaseChecked();

// Largest value of `column` in `table` plus one, 0 for an empty table.  On a
// failure the database's description is shown and 0 returned.
std::int32_t NextId(Db& db, const QString& table, const QString& column);
// The same inside a transaction: a failure reaches the caller as DbError, so
// that it rolls back instead of going on with the id 0.
std::int32_t NextIdOrThrow(Db& db, const QString& table, const QString& column);

// Apostrophes replaced by double quotes.
QString SqlText(const QString& text);
// '2007/12/01' with the apostrophes; a time of day is dropped.
QString SqlDate(const QDate& date);
QString SqlDate(const QDateTime& moment);
