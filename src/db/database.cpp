#include "db/database.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlRecord>

#include "platform/platform.h"
#include "db/settings.h"

namespace {

const char kDriver[] = "QIBASE";

DbError toDbError(const QSqlError& error) {
  bool isNumber = false;
  int number = error.nativeErrorCode().toInt(&isNumber);
  if (!isNumber || number == 0) number = -1;
  QString description = error.databaseText();
  if (description.isEmpty()) description = error.text();
  if (!error.driverText().isEmpty() && !description.contains(error.driverText()))
    description = error.driverText() + ": " + description;
  return DbError(number, description.trimmed());
}

QString newConnectionName() {
  static QAtomicInt counter;
  return QStringLiteral("hoseikyu-%1").arg(counter.fetchAndAddRelaxed(1));
}

void ensureSettingsLoaded() {
  if (!settingsLoaded()) LoadDbSettings();
}

}  // namespace

DbError::DbError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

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
    DbError error = toDbError(db_.lastError());
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    throw error;
  }
}

Db::~Db() {
  if (inTransaction_) rollback();
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name_);
}

QSqlQuery Db::query(const QString& sql) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.exec(sql)) throw toDbError(q.lastError());
  return q;
}

void Db::exec(const QString& sql) {
  QSqlQuery q(db_);
  if (!q.exec(sql)) throw toDbError(q.lastError());
}

void Db::exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  if (!q.prepare(sql)) throw toDbError(q.lastError());
  for (const QVariant& value : values) q.addBindValue(value);
  if (!q.exec()) throw toDbError(q.lastError());
}

void Db::beginTrans() {
  if (!db_.transaction()) throw toDbError(db_.lastError());
  inTransaction_ = true;
}

void Db::commitTrans() {
  if (!db_.commit()) throw toDbError(db_.lastError());
  inTransaction_ = false;
}

void Db::rollback() {
  if (!inTransaction_) return;
  db_.rollback();
  inTransaction_ = false;
}

void CheckQuery(const QSqlQuery& query) {
  if (query.lastError().isValid()) throw toDbError(query.lastError());
}

QString BuildConnectString() {
  const DbSettings& s = dbSettings();
  return "ODBC;DSN=horo5;DRIVER={Firebird/InterBase(r) driver};" + QString("CHARSET=") + s.CharSet +
         ";" + "UID=" + s.UserName + ";PWD=" + s.Password + ";" + "DBNAME=" + s.Server + ":" +
         s.Path + ";" + "PORT=" + s.Port + ";";
}

std::unique_ptr<Db> OpenWorkDatabase() {
  ensureSettingsLoaded();
  return std::make_unique<Db>(dbSettings());
}

std::unique_ptr<Db> OpenDatabaseChecked() {
  ensureSettingsLoaded();
  try {
    return std::make_unique<Db>(dbSettings());
  } catch (const DbError&) {
    const QString crlf = "\r\n";
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "ホロネアデータベースへの接続に失敗しました。" + crlf +
                    "以下の点を確認してください。" + crlf + "--" + crlf +
                    "・Firebird/InterBase用ODBCドライバがインストールされているか。" + crlf +
                    "・ODBCデータソースが'" + dbSettings().DsnName +
                    "'という名前で正しく設定されているか。" + crlf +
                    "・ホロネア本体と同じフォルダにインストールされているか。" + crlf);
    return nullptr;
  }
}

std::int32_t NextIdOrThrow(Db& db, const QString& table, const QString& column) {
  QSqlQuery q = db.query("SELECT MAX(" + column + ") FROM " + table);
  std::int32_t next = 0;
  if (q.next() && !q.value(0).isNull()) next = q.value(0).toInt() + 1;
  CheckQuery(q);
  return next;
}

std::int32_t NextId(Db& db, const QString& table, const QString& column) {
  try {
    return NextIdOrThrow(db, table, column);
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, error.description());
    return 0;
  }
}

QString SqlText(const QString& text) {
  QString result = text;
  return result.replace('\'', '"');
}

QString SqlDate(const QDate& date) {
  return '\'' + date.toString("yyyy/MM/dd") + '\'';
}

QString SqlDate(const QDateTime& moment) { return SqlDate(moment.date()); }
