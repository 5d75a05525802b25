#pragma once
// Shared by the billing import tests: the ledger fixture with the billing
// product's claims, detail texts, self-pay rows and providers emptied before
// each test, short ways to fill them, and the import screen searched for a
// month.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "screen_ledger_fixture.h"
#include "screens/billing_import/billing_import_window.h"

// Detail items of a claim form: the four that make the care amount, and one
// that does not.
inline constexpr int kCareItem1 = 201035;
inline constexpr int kCareItem2 = 201041;
inline constexpr int kCareItem3 = 201047;
inline constexpr int kCareItem4 = 201053;
inline constexpr int kOtherItem = 201011;

class BillingImportTest : public ScreenLedgerTest {
 protected:
  static void SetUpTestSuite() {
    LedgerTest::SetUpTestSuite();
    // No key on the detail rows: a product may hold an item twice.
    QString script;
    for (const char* year : {"2007", "2008"})
      script += QString("CREATE TABLE CLAIM_DETAIL_TEXT_%1 (CLAIM_ID INTEGER NOT NULL,"
                        " SYSTEM_BIND_PATH INTEGER, DETAIL_VALUE NUMERIC(18,4));"
                        " CREATE INDEX IDX_DETAIL_%1 ON CLAIM_DETAIL_TEXT_%1 (CLAIM_ID);\n")
                    .arg(year);
    scratch_->runSql(script + "COMMIT;\n");
  }

  void SetUp() override {
    LedgerTest::SetUp();
    for (const char* table : {"CLAIM", "CLAIM_PATIENT_DETAIL", "PROVIDER", "CLAIM_DETAIL_TEXT_2007",
                              "CLAIM_DETAIL_TEXT_2008"})
      exec(QString("DELETE FROM ") + table);
    nextClaimId_ = 1;
  }

  void TearDown() override {
    window_.reset();
    allowSeikyuInserts();
    LedgerTest::TearDown();
  }

  // From now on inserting a seikyu row that meets the condition (on NEW)
  // fails, as a database error would.
  void refuseSeikyuInserts(const QString& condition) {
    exec("CREATE EXCEPTION IMPORT_REFUSED 'refused'");
    exec("CREATE TRIGGER REFUSE_INSERT FOR seikyu BEFORE INSERT AS BEGIN IF (" + condition +
         ") THEN EXCEPTION IMPORT_REFUSED; END");
    refusing_ = true;
  }
  void allowSeikyuInserts() {
    if (!refusing_) return;
    refusing_ = false;
    exec("DROP TRIGGER REFUSE_INSERT");
    exec("DROP EXCEPTION IMPORT_REFUSED");
  }

  void addProvider(const QString& id, const QString& name) {
    QSqlQuery insert(db_->connection());
    insert.prepare("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES (?, ?)");
    insert.addBindValue(id);
    insert.addBindValue(name);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
  }

  // A claim of the billing month for the service month; returns its id.
  int addClaim(int patientId, const QString& providerId, const QString& billingMonth,
               const QString& serviceMonth) {
    const int claimId = nextClaimId_++;
    QSqlQuery insert(db_->connection());
    insert.prepare("INSERT INTO CLAIM (CLAIM_ID, PATIENT_ID, PROVIDER_ID, CLAIM_DATE, TARGET_DATE)"
                   " VALUES (?, ?, ?, ?, ?)");
    insert.addBindValue(claimId);
    insert.addBindValue(patientId);
    insert.addBindValue(providerId);
    insert.addBindValue(QDate::fromString(billingMonth, "yyyy/MM/dd"));
    insert.addBindValue(QDate::fromString(serviceMonth, "yyyy/MM/dd"));
    EXPECT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    return claimId;
  }

  // value as SQL text: "1200", "NULL".
  void addDetail(int claimId, const QString& table, int item, const QString& value) {
    exec(QString("INSERT INTO %1 (CLAIM_ID, SYSTEM_BIND_PATH, DETAIL_VALUE) VALUES (%2, %3, %4)")
             .arg(table)
             .arg(claimId)
             .arg(item)
             .arg(value));
  }

  // The eight amounts of the self-pay row, as SQL text; missing ones NULL.
  void addSelfPay(int claimId, QStringList amounts) {
    while (amounts.size() < 8) amounts << "NULL";
    exec(QString("INSERT INTO CLAIM_PATIENT_DETAIL (CLAIM_ID, SELF_PAY_NO1, SELF_PAY_NO2,"
                 " SELF_PAY_NO3, OTHER_PAY_NO1, OTHER_PAY_NO2, OTHER_PAY_NO3, OTHER_PAY_NO4,"
                 " OTHER_PAY_NO5) VALUES (%1, %2)")
             .arg(claimId)
             .arg(amounts.join(", ")));
  }

  // A claim billing `care` for care provided and, unless empty, `selfPay`.
  int addBilling(int patientId, const QString& providerId, const QString& billingMonth,
                 const QString& serviceMonth, const QString& care, const QString& selfPay = {}) {
    const int claimId = addClaim(patientId, providerId, billingMonth, serviceMonth);
    const QDate month = QDate::fromString(billingMonth, "yyyy/MM/dd");
    const int fiscalYear = month.month() < 4 ? month.year() - 1 : month.year();
    addDetail(claimId, QString("CLAIM_DETAIL_TEXT_%1").arg(fiscalYear), kCareItem1, care);
    if (!selfPay.isEmpty()) addSelfPay(claimId, {selfPay});
    return claimId;
  }

  // The screen as the balance list opens it, searched for the month, not
  // shown.
  BillingImportWindow& openScreen(const QString& eraMonth = "平成19年12月") {
    window_ = std::make_unique<BillingImportWindow>();
    search(eraMonth);
    return *window_;
  }

  void search(const QString& eraMonth) {
    window_->monthField()->setText(eraMonth);
    window_->searchButton()->click();
  }

  // Shows the screen through ImportMonth, runs `actions` while it is
  // open, closes it and returns what ImportMonth returned.
  bool showScreen(const QDate& month, const std::function<void(BillingImportWindow&)>& actions) {
    if (!window_) window_ = std::make_unique<BillingImportWindow>();
    QTimer::singleShot(0, window_.get(), [this, actions] {
      actions(*window_);
      window_->closeButton()->click();
    });
    return window_->ImportMonth(month);
  }

  ListGrid& grid() { return *window_->list(); }
  QString cell(const QString& columnId, int row) { return GetCellTextByID(grid(), columnId, row); }
  QStringList column(const QString& columnId) {
    QStringList values;
    for (int row = 1; row <= grid().maxRows(); ++row) values << cell(columnId, row);
    return values;
  }
  void tick(int row, bool on = true) { SetCellTextByID(grid(), "tick", row, on ? "1" : "0"); }
  int rowOf(int patientId, const QString& providerId = {}) {
    for (int row = 1; row <= grid().maxRows(); ++row)
      if (cell("patientId", row) == QString::number(patientId) &&
          (providerId.isEmpty() || cell("providerId", row) == providerId))
        return row;
    return 0;
  }

  // The import button, with the question answered `answer`.
  void pressImport(MsgAnswer answer = MsgAnswer::Yes) {
    platform_.answers.push_back(answer);
    window_->importButton()->click();
  }

  QList<QStringList> seikyuRows() {
    return rows("SELECT seikyu_id, patient_id, claim_date, target_date, claim_type, provider_id,"
                " kingaku, remarks FROM seikyu ORDER BY seikyu_id");
  }
  QList<QStringList> zandakaRows() {
    return rows("SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                " ORDER BY patient_id, claim_date");
  }

  std::unique_ptr<BillingImportWindow> window_;
  int nextClaimId_ = 1;
  bool refusing_ = false;
};
