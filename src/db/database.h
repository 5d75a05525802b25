#pragma once
// The connection to the billing product's Firebird database and the helpers
// with which every statement is assembled.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/errors.h"

struct DbSettings;
class LockWaitWatchdog;

// What a writer needs to know about a failure.
enum class DbFailure {
  Other,
  // Another connection holds the rows: a wait that passed the limit, an
  // update conflict or a deadlock.  Trying again later can succeed.
  LockConflict,
  // A primary or unique key that is already taken, such as a new id that
  // another workstation has just stored.
  KeyViolation,
  // The database refused a write into a closed (締め済み) billing month;
  // closedMonth() names it.
  ClosedMonth,
};

// A database failure: the driver's error number (Firebird's SQLCODE), its
// description and its kind.  Its message(), what a screen shows under its
// own first line: for a lock conflict that another workstation is updating
// the same data, otherwise the database's description.  what() is the
// description.
class DbError : public LedgerError {
 public:
  DbError(int number, const QString& description, DbFailure kind = DbFailure::Other);
  int number() const { return number_; }
  const QString& description() const { return description_; }
  DbFailure kind() const { return kind_; }
  bool isLockConflict() const { return kind_ == DbFailure::LockConflict; }
  bool isKeyViolation() const { return kind_ == DbFailure::KeyViolation; }
  bool isClosedMonth() const { return kind_ == DbFailure::ClosedMonth; }
  // The closed billing month the write was refused for; null otherwise.
  const QDate& closedMonth() const { return closedMonth_; }

 private:
  int number_;
  QString description_;
  DbFailure kind_;
  QDate closedMonth_;
};

// What the office is told when a closed month refuses a change:
// 「令和8年11月は締め済みです。変更するには締めを解除してください。」
QString ClosedMonthMessage(const QDate& month);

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
  // The same with `?` placeholders bound to `values` in order (ids, dates
  // and texts, never amounts), prepared anew each call.
  QSqlQuery query(const QString& sql, const QVariantList& values);
  // Executes a statement; throws DbError when it fails.
  void exec(const QString& sql);
  // Executes a statement with `?` placeholders bound to `values` in order:
  // ids, dates and texts, never amounts (the driver passes a bound NUMERIC
  // through a double).  Inside a transaction the statement is prepared once
  // and reused until the transaction ends; outside one it runs in a
  // transaction of its own.  Returns how many rows it changed.  Throws
  // DbError when it fails.
  int execPrepared(const QString& sql, const QVariantList& values);

  // Executes a statement prepared on connection() with its values bound.
  void exec(QSqlQuery& prepared);
  // Fetches the query's next row as a statement runs, under the lock-wait
  // limit: a selectable EXECUTE BLOCK does its writes while it is fetched.
  // Throws DbError when the fetch fails.
  bool fetch(QSqlQuery& query);

  // Executes one ASCII statement in a transaction of its own and commits it,
  // failing at once, as a lock conflict, where it would wait for another
  // connection.  The watchdog cannot end every wait: building an index
  // waits at its commit for each open write to the table, and a commit is
  // not cancelled.  Throws DbError when it fails.
  void execWithoutWaiting(const QString& sql);

  // From now on every statement and commit on this connection waits at most
  // `limit` for rows that another connection holds; then it is cancelled and
  // fails as a lock conflict.  Zero, the start, waits as long as the rows are
  // held.  Fetching rows is not watched: plain reads never wait.
  void setLockWaitLimit(std::chrono::milliseconds limit);
  std::chrono::milliseconds lockWaitLimit() const { return lockWaitLimit_; }

  void beginTrans();
  void commitTrans();
  void rollback();  // never throws
  bool inTransaction() const { return inTransaction_; }

 private:
  // Runs one step (a statement or the commit) under the watchdog and tells
  // whether it succeeded; `cancelled` whether the watchdog ended its wait.
  bool watched(const std::function<bool()>& step, bool& cancelled);

  QString name_;
  QSqlDatabase db_;
  bool inTransaction_ = false;
  // Statements prepared in the open transaction: the driver ties a prepared
  // statement to the transaction it was prepared in.
  std::map<QString, std::unique_ptr<QSqlQuery>> prepared_;
  std::chrono::milliseconds lockWaitLimit_{0};
  std::unique_ptr<LockWaitWatchdog> watchdog_;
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

// The everyday opener: loads the settings when start-up has not, and opens a
// new connection.  Failures reach the caller as DbError.
std::unique_ptr<Db> OpenWorkDatabase();

// Runs one write on a new connection: begins a transaction, calls `body`
// with the connection and commits.  Every statement waits at most
// lockWaitLimitSetting() for rows another workstation holds (see Db).  When
// a key is violated, as when a new id has just been stored by another
// workstation, the transaction rolls back and `body` runs once more in a new
// one, taking fresh ids.  Any other failure, or a second one, rolls back and
// reaches the caller as DbError.  So `body` reads what it writes from the
// database or the screen on each run, and lets DbError through.
void RunWrite(const std::function<void(Db&)>& body);
// The same on a connection the caller has opened and holds no transaction
// on; its own limit is back in force afterwards.
void RunWrite(Db& db, const std::function<void(Db&)>& body);

// Largest value of `column` in `table` plus one, 0 for an empty table.  A
// failure reaches the caller as DbError, so that a transaction rolls back
// instead of going on with the id 0.
std::int32_t NextId(Db& db, const QString& table, const QString& column);

// Apostrophes replaced by double quotes.
QString SqlText(const QString& text);
// '2007/12/01' with the apostrophes; a time of day is dropped.
QString SqlDate(const QDate& date);
QString SqlDate(const QDateTime& moment);
