#pragma once
// Shared by the balance list tests: one scratch database per test program,
// emptied before each test, the window opened on a month, and short ways to
// fill the tables and read the grid and the tables back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>
#include <optional>

#include "app_info.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "scratch_database.h"
#include "scripted_platform.h"
#include "screens/balance_list/frm_zandaka.h"
#include "db/database.h"

// Failure output shows texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// The caption up to the month: "ホロネア 請求入金額管理ツール (v1.0.0) 請求残高一覧(平成19年12月)".
inline QString CaptionBase(const QString& eraMonth) {
  return QString("ホロネア 請求入金額管理ツール (v%1.%2.%3) 請求残高一覧(%4)")
      .arg(app::kVersionMajor)
      .arg(app::kVersionMinor)
      .arg(app::kVersionRevision)
      .arg(eraMonth);
}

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

class BalanceListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scratch_ = new ScratchDatabase(); }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  void SetUp() override {
    scratch_->useForProgram();
    db_ = scratch_->open();
    for (const char* table : {"nyukin", "seikyu", "zandaka", "PATIENT"})
      db_->exec(QString("DELETE FROM ") + table);
  }

  void TearDown() override {
    window_.reset();
    db_.reset();
  }

  void exec(const QString& sql) { db_->exec(sql); }

  void addPatient(const Patient& p) {
    QSqlQuery insert(db_->connection());
    insert.prepare(
        "INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, PATIENT_FIRST_NAME,"
        " PATIENT_FAMILY_KANA, PATIENT_FIRST_KANA, PATIENT_BIRTHDAY, PATIENT_SEX, SHOW_FLAG)"
        " VALUES (?, ?, ?, ?, ?, ?, '1950/01/01', ?, ?)");
    insert.addBindValue(p.id);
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
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
  }

  // Amounts as SQL text: "1000", "NULL".
  void addBalance(int patientId, const QString& month, const QString& zenzan,
                  const QString& seikyu, const QString& nyukin, const QString& kurikoshi) {
    exec(QString("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi)"
                 " VALUES ('%1',%2,%3,%4,%5,%6)")
             .arg(month)
             .arg(patientId)
             .arg(zenzan, seikyu, nyukin, kurikoshi));
  }

  void addSeikyu(int id, int patientId, const QString& month, const QString& amount) {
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
    CheckQuery(query);
    return result;
  }

  static QString fieldText(const QVariant& value) {
    if (value.isNull()) return "NULL";
    if (value.typeId() == QMetaType::Double) return Money::fromDouble(value.toDouble()).toPlainText();
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString("yyyy/MM/dd");
    return value.toString();
  }

  // The window as start-up opens it, then searched for `month`.
  FrmZandaka& openList(const QString& month = "平成19年12月") {
    window_ = std::make_unique<FrmZandaka>();
    search(month);
    return *window_;
  }

  void search(const QString& month) {
    window_->Text1(3)->setText(month);
    window_->cmdJob(1)->click();
  }

  ListGrid& grid() { return *window_->fpsList(); }
  QString cell(const QString& columnId, int row) { return GetCellTextByID(grid(), columnId, row); }
  QStringList amounts(int row) {
    return {cell("ZENZAN", row), cell("SEIKYU", row), cell("NYUKIN", row), cell("KURIKOSHI", row)};
  }
  bool hidden(int row) {
    grid().setRow(row);
    return grid().rowHidden();
  }
  int rowOfPatient(int patientId) {
    for (int row = 1; row <= grid().maxRows(); ++row)
      if (cell("PAT_ID", row) == QString::number(patientId)) return row;
    return 0;
  }
  QStringList column(const QString& columnId) {
    QStringList values;
    for (int row = 1; row <= grid().maxRows(); ++row) values << cell(columnId, row);
    return values;
  }

  static inline ScratchDatabase* scratch_ = nullptr;
  ScriptedPlatform platform_;
  std::unique_ptr<Db> db_;
  std::unique_ptr<FrmZandaka> window_;
};
