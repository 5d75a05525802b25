/*
 * SetUpTestSuite creates the database that the tests of one suite share through the static
 * scratch_, and SetUp gives each test its own connection in db_. The add functions and exec write
 * through that connection, and rows reads results back as text, so a test can compare them with
 * plain string lists. A derived fixture that overrides SetUp has to call this one first, because
 * db_ is null until then.
 */
#pragma once
// Shared by the tests that work on the ledger: one scratch database per test
// program, emptied before each test, and short ways to fill the billing
// product's and the ledger's tables and to read them back.

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>
#include <optional>

#include "db/database.h"
#include "core/money.h"
#include "qstring_printer.h"
#include "scratch_database.h"

#include "qstring_printer.h"

struct Patient {
  int id = 0;
  std::optional<QString> code = QString();  // empty: made from the id; nothing: NULL
  QString familyName = "山田";
  std::optional<QString> firstName = QString("太郎");
  QString familyKana = "やまだ";
  QString firstKana = "たろう";
  std::optional<int> sex = 1;
  int showFlag = 1;
};

class LedgerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scratch_ = new ScratchDatabase(); }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  // The program's settings are pointed at the scratch database first, so code under test that
  // opens its own connection by them reaches the same data. The months are opened before the
  // deletes because the database refuses writes into a closed month.
  void SetUp() override {
    scratch_->useForProgram();
    db_ = scratch_->open();
    // A test that closed months leaves them open again for the next one.
    db_->exec("UPDATE HOSEIKYU_LEDGER_CLOSE SET CLOSED_THROUGH = NULL, REASON = 'test'");
    for (const char* table : {"nyukin", "seikyu", "zandaka", "PATIENT"})
      db_->exec(QString("DELETE FROM ") + table);
  }

  // Gives up the connection after each test, so the fixture holds none when TearDownTestSuite
  // drops the database.
  void TearDown() override { db_.reset(); }

  void exec(const QString& sql) { db_->exec(sql); }

  void addPatient(const Patient& p) {
    QSqlQuery insert(db_->connection());
    insert.prepare(
        "INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, PATIENT_FIRST_NAME,"
        " PATIENT_FAMILY_KANA, PATIENT_FIRST_KANA, PATIENT_BIRTHDAY, PATIENT_SEX, SHOW_FLAG)"
        " VALUES (?, ?, ?, ?, ?, ?, '1950/01/01', ?, ?)");
    insert.addBindValue(p.id);
    // Three cases: no value binds a typed NULL, an empty text becomes the id padded to three
    // digits (7 gives "007", 1234 stays "1234"), and other text is stored as given.
    if (!p.code)
      insert.addBindValue(QVariant(QMetaType::fromType<QString>()));
    else
      insert.addBindValue(p.code->isEmpty() ? QString("%1").arg(p.id, 3, 10, QChar('0')) : *p.code);
    insert.addBindValue(p.familyName);
    insert.addBindValue(p.firstName ? QVariant(*p.firstName) : QVariant(QMetaType::fromType<QString>()));
    insert.addBindValue(p.familyKana);
    insert.addBindValue(p.firstKana);
    insert.addBindValue(p.sex ? QVariant(*p.sex) : QVariant(QMetaType::fromType<int>()));
    insert.addBindValue(p.showFlag);
    // A failed ASSERT leaves only this function: the test is marked as failed but its body runs
    // on.
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
  }

  // Amounts as SQL text: "1000", "NULL".
  void addBalance(int patientId, const QString& month, const QString& zenzan,
                  const QString& seikyu, const QString& nyukin, const QString& kurikoshi) {
    // The amounts go into the statement unquoted, which is what lets "NULL" store a null; the
    // month is quoted and must be a date.
    exec(QString("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi)"
                 " VALUES ('%1',%2,%3,%4,%5,%6)")
             .arg(month)
             .arg(patientId)
             .arg(zenzan, seikyu, nyukin, kurikoshi));
  }

  void addSeikyu(int id, int patientId, const QString& month, const QString& amount) {
    // The one month fills both claim_date and target_date, since %3 stands twice.
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%3',1,'P1',%4,'')")
             .arg(id)
             .arg(patientId)
             .arg(month, amount));
  }

  void addNyukin(int id, int patientId, const QString& month, const QString& amount) {
    exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                 "kingaku,remarks) VALUES (%1,%2,'%3','%3',NULL,%4,'')")
             .arg(id)
             .arg(patientId)
             .arg(month, amount));
  }

  // Every row of a query, each value as text: NULL, money in plain decimal,
  // dates as yyyy/MM/dd.
  QList<QStringList> rows(const QString& sql) {
    QSqlQuery query = db_->query(sql);
    QList<QStringList> result;
    const int fieldCount = query.record().count();
    while (query.next()) {
      QStringList values;
      for (int i = 0; i < fieldCount; ++i) values << fieldText(query.value(i));
      result << values;
    }
    // next() returns false on an error as well as at the end, so without this check a broken fetch
    // could pass for a shorter result.
    CheckQuery(query);
    return result;
  }

  static QString fieldText(const QVariant& value) {
    // Tested first because a null value still carries its column's type: a null amount would
    // otherwise come out as 0.
    if (value.isNull()) return "NULL";
    if (value.typeId() == QMetaType::Double) return Money::fromDouble(value.toDouble()).toPlainText();
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString("yyyy/MM/dd");
    return value.toString();
  }

  static inline ScratchDatabase* scratch_ = nullptr;
  std::unique_ptr<Db> db_;
};
