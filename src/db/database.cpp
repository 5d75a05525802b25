/*
 * Runs SQL on a Firebird connection held through Qt's driver and turns failures into DbError,
 * sorted by kind so that callers can tell a lock conflict, a duplicate key and a closed month
 * apart. Steps that may wait for a lock go through watched(), which arms the watchdog when a limit
 * is set and tells whether it cancelled the wait; that flag decides the error's kind. RunWrite
 * ties this together: it sets the limit, opens a transaction, runs the body and commits. Prepared
 * statements are kept in prepared_ until the transaction ends.
 */
#include "db/database.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include "core/billing_month.h"
#include "db/lock_wait_watchdog.h"
#include "db/settings.h"

#include <ibase.h>

namespace {

const char kDriver[] = "QIBASE";

// The driver reports Firebird's SQLCODE, not the finer error code: -913
// covers deadlocks and update conflicts, -803 primary and unique keys.  A wait
// that the watchdog cancelled comes as -901, which many other errors share,
// so that case is told by the watchdog instead.
constexpr int kSqlCodeLockConflict = -913;
constexpr int kSqlCodeKeyViolation = -803;

DbFailure failureKind(int number, bool waitCancelled) {
  if (waitCancelled || number == kSqlCodeLockConflict) return DbFailure::LockConflict;
  if (number == kSqlCodeKeyViolation) return DbFailure::KeyViolation;
  return DbFailure::Other;
}

DbError toDbError(const QSqlError& error, bool waitCancelled = false) {
  bool isNumber = false;
  int number = error.nativeErrorCode().toInt(&isNumber);
  // A missing, non-numeric or zero code becomes -1, which failureKind sorts as Other unless the
  // wait was cancelled.
  if (!isNumber || number == 0) number = -1;
  QString description = error.databaseText();
  if (description.isEmpty()) description = error.text();
  if (!error.driverText().isEmpty() && !description.contains(error.driverText()))
    description = error.driverText() + ": " + description;
  return DbError(number, description.trimmed(), failureKind(number, waitCancelled));
}

// The error the client library reported in `status`.
DbError statusError(const ISC_STATUS* status) {
  QString description;
  // fb_interpret moves the pointer it is given, so a copy walks the messages and `status` still
  // points at the start for isc_sqlcode.
  const ISC_STATUS* next = status;
  char line[1024];
  while (fb_interpret(line, sizeof line, &next) > 0) description += QString::fromUtf8(line) + "\n";
  const int number = static_cast<int>(isc_sqlcode(status));
  // A lock conflict is also recognised by its own error code, since its SQLCODE need not be -913.
  const bool lockConflict = number == kSqlCodeLockConflict || status[1] == isc_lock_conflict;
  return DbError(number, description.trimmed(),
                 lockConflict ? DbFailure::LockConflict : failureKind(number, false));
}

// The client library's handle of the connection, as the driver hands it out.
std::uint32_t attachmentHandle(const QSqlDatabase& db) {
  // The type is checked before the raw read below, which would otherwise take the bytes of some
  // other type for a handle.
  const QVariant handle = db.driver()->handle();
  if (handle.metaType() != QMetaType::fromType<std::uint32_t>())
    throw SetupError(QString("データベースのドライバがこのプログラムの版と合いません"
                             " (接続の型 %1)。プログラムを入れ直してください。")
                         .arg(handle.typeName()));
  return *static_cast<const std::uint32_t*>(handle.constData());
}

QString newConnectionName() {
  // Names must differ within the process: addDatabase with a name in use replaces that connection.
  static QAtomicInt counter;
  return QStringLiteral("hoseikyu-%1").arg(counter.fetchAndAddRelaxed(1));
}

void ensureSettingsLoaded() {
  if (!settingsLoaded()) LoadDbSettings();
}


// The month that the database's HOSEIKYU_MONTH_CLOSED exception names, as
// YYYY-MM-DD in its text; null for any other error.
QDate closedMonthOf(const QString& description) {
  // "Billing month 2024-05-01 is closed (HOSEIKYU_MONTH_CLOSED)" gives 1 May 2024; digits that
  // form no date, such as 2024-13-01, give an invalid QDate, and the error keeps its original
  // kind.
  static const QRegularExpression pattern(
      "Billing month (\\d{4}-\\d{2}-\\d{2}) is closed \\(HOSEIKYU_MONTH_CLOSED\\)");
  const QRegularExpressionMatch match = pattern.match(description);
  return match.hasMatch() ? QDate::fromString(match.captured(1), Qt::ISODate) : QDate();
}

QString messageOf(const QString& description, DbFailure kind) {
  if (kind == DbFailure::ClosedMonth) return ClosedMonthMessage(closedMonthOf(description));
  if (kind == DbFailure::LockConflict)
    return "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。";
  return description;
}

}  // namespace

QString ClosedMonthMessage(const QDate& month) {
  return EraMonthText(month) + "は締め済みです。変更するには締めを解除してください。";
}

// A closed month's refusal comes as a plain server error; its text tells it.
static DbFailure kindOf(const QString& description, DbFailure kind) {
  return closedMonthOf(description).isValid() ? DbFailure::ClosedMonth : kind;
}

// The base class is built before the members, so its message is worked out from the parameters and
// not from kind_ or closedMonth_.
DbError::DbError(int number, const QString& description, DbFailure kind)
    : LedgerError(messageOf(description, kindOf(description, kind)), description.toStdString()),
      number_(number),
      description_(description),
      kind_(kindOf(description, kind)),
      closedMonth_(closedMonthOf(description)) {}

Db::Db(const DbSettings& settings) : name_(newConnectionName()) {
  db_ = QSqlDatabase::addDatabase(kDriver, name_);
  db_.setHostName(settings.Server);
  bool portIsNumber = false;
  const int port = settings.Port.toInt(&portIsNumber);
  if (portIsNumber) db_.setPort(port);
  db_.setDatabaseName(settings.Path);
  db_.setUserName(settings.UserName);
  db_.setPassword(settings.Password);
  if (!db_.open()) {
    // The destructor does not run when a constructor throws, so the connection is removed here.
    // The error is read first, while db_ still has it, and db_ is emptied because removeDatabase
    // expects no copy in use.
    DbError error = toDbError(db_.lastError());
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    throw error;
  }
}

// Statements go before the connection they belong to, and db_ is emptied before its name is
// removed.
Db::~Db() {
  watchdog_.reset();  // before the connection it watches closes
  if (inTransaction_) rollback();
  prepared_.clear();
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name_);
}

QSqlQuery Db::query(const QString& sql) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  bool cancelled = false;
  if (!watched([&] { return q.exec(sql); }, cancelled)) throw toDbError(q.lastError(), cancelled);
  return q;
}

QSqlQuery Db::query(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw toDbError(q.lastError());
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  exec(q);
  return q;
}

void Db::exec(const QString& sql) {
  QSqlQuery q(db_);
  bool cancelled = false;
  if (!watched([&] { return q.exec(sql); }, cancelled)) throw toDbError(q.lastError(), cancelled);
}

void Db::exec(QSqlQuery& prepared) {
  bool cancelled = false;
  if (!watched([&] { return prepared.exec(); }, cancelled))
    throw toDbError(prepared.lastError(), cancelled);
}

bool Db::fetch(QSqlQuery& query) {
  bool cancelled = false;
  const bool fetched = watched([&] { return query.next(); }, cancelled);
  // next() returns false both at the end of the rows and on failure; only lastError tells them
  // apart.
  if (query.lastError().isValid()) throw toDbError(query.lastError(), cancelled);
  return fetched;
}

// Runs one statement in a transaction of its own on the same attachment, apart from the one
// beginTrans opens. With nowait, a row locked by another transaction fails at once, so no watchdog
// is needed.
void Db::execWithoutWaiting(const QString& sql) {
  static const char kNoWaitWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                      isc_tpb_nowait};
  isc_db_handle attachment = attachmentHandle(db_);
  isc_tr_handle transaction = 0;
  ISC_STATUS_ARRAY status;
  if (isc_start_transaction(status, &transaction, 1, &attachment, sizeof kNoWaitWrite,
                            kNoWaitWrite))
    throw statusError(status);
  const QByteArray text = sql.toLatin1();
  if (isc_dsql_execute_immediate(status, &attachment, &transaction, 0, text.constData(),
                                 SQL_DIALECT_V6, nullptr) ||
      isc_commit_transaction(status, &transaction)) {
    // The error is built before the rollback, which writes to a status vector of its own, so the
    // first failure is the one reported.
    const DbError error = statusError(status);
    ISC_STATUS_ARRAY rollbackStatus;
    isc_rollback_transaction(rollbackStatus, &transaction);
    throw error;
  }
}

void Db::setLockWaitLimit(std::chrono::milliseconds limit) {
  // The old watchdog goes before a new one is made; a limit of zero or less leaves none, and waits
  // are then not cut short.
  watchdog_.reset();
  if (limit > std::chrono::milliseconds::zero())
    watchdog_ = std::make_unique<LockWaitWatchdog>(attachmentHandle(db_), limit);
  lockWaitLimit_ = limit;
}

bool Db::watched(const std::function<bool()>& step, bool& cancelled) {
  cancelled = false;
  if (!watchdog_) return step();
  watchdog_->arm();
  const bool succeeded = step();
  cancelled = watchdog_->disarm();
  return succeeded;
}

int Db::execPrepared(const QString& sql, const QVariantList& values) {
  // Outside a transaction the call wraps itself in one and calls itself again; the inner call must
  // find inTransaction_ set, or this would never end.
  if (!inTransaction_) {
    Transaction own(*this);
    const int changed = execPrepared(sql, values);
    own.commit();
    return changed;
  }
  std::unique_ptr<QSqlQuery>& statement = prepared_[sql];
  // The map makes an empty slot on first use, filled only once prepare succeeds. On failure the
  // slot is erased, and `statement` must not be touched after that.
  if (!statement) {
    auto fresh = std::make_unique<QSqlQuery>(db_);
    if (!fresh->prepare(sql)) {
      prepared_.erase(sql);
      throw toDbError(fresh->lastError());
    }
    statement = std::move(fresh);
  }
  for (int i = 0; i < values.size(); ++i) statement->bindValue(i, values[i]);
  exec(*statement);
  return statement->numRowsAffected();
}

void Db::beginTrans() {
  if (!db_.transaction()) throw toDbError(db_.lastError());
  inTransaction_ = true;
}

void Db::commitTrans() {
  // On failure inTransaction_ stays true, so a later rollback() still acts.
  prepared_.clear();
  bool cancelled = false;
  if (!watched([&] { return db_.commit(); }, cancelled)) throw toDbError(db_.lastError(), cancelled);
  inTransaction_ = false;
}

void Db::rollback() {
  if (!inTransaction_) return;
  prepared_.clear();
  db_.rollback();
  inTransaction_ = false;
}

void CheckQuery(const QSqlQuery& query) {
  if (query.lastError().isValid()) throw toDbError(query.lastError());
}

std::unique_ptr<Db> OpenWorkDatabase() {
  ensureSettingsLoaded();
  return std::make_unique<Db>(dbSettings());
}

void RunWrite(Db& db, const std::function<void(Db&)>& body) {
  const std::chrono::milliseconds previousLimit = db.lockWaitLimit();
  db.setLockWaitLimit(lockWaitLimitSetting());
  // Puts the caller's limit back on return and on a throw alike.
  auto restoreLimit = qScopeGuard([&] { db.setLockWaitLimit(previousLimit); });
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction transaction(db);
      body(db);
      transaction.commit();
      return;
    } catch (const DbError& error) {
      // A key violation on the first attempt runs the body once more in a new transaction, where
      // an id taken with NextId is worked out afresh; a second one, or any other error, goes to
      // the caller. The body may therefore run twice and must not pile up effects outside the
      // database.
      if (attempt > 1 || !error.isKeyViolation()) throw;
    }
  }
}

void RunWrite(const std::function<void(Db&)>& body) {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  RunWrite(*db, body);
}

std::int32_t NextId(Db& db, const QString& table, const QString& column) {
  QSqlQuery q = db.query("SELECT MAX(" + column + ") FROM " + table);
  std::int32_t next = 0;
  // A highest id of 41 gives 42; an empty table yields one row holding NULL, and the first id is
  // 0.
  if (q.next() && !q.value(0).isNull()) next = q.value(0).toInt() + 1;
  CheckQuery(q);
  return next;
}

QString SqlText(const QString& text) {
  QString result = text;
  return result.replace('\'', '"');
}

QString SqlDate(const QDate& date) {
  // The quotes are part of the result: 1 May 2024 gives '2024/05/01', ready to be placed in a
  // statement.
  return '\'' + date.toString("yyyy/MM/dd") + '\'';
}

QString SqlDate(const QDateTime& moment) { return SqlDate(moment.date()); }
