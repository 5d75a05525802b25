#pragma once
// A small month of the ledger for the statement tests: November 2026 (令和8年11月)
// with patients that each show one case of the printed statement.

#include <QDate>

#include "screen_ledger_fixture.h"
#include "ledger/statements/statement_run.h"

class StatementsTest : public ScreenLedgerTest {
 protected:
  static constexpr const char* kMonth = "2026/11/01";

  void SetUp() override {
    LedgerTest::SetUp();
    exec("DELETE FROM PROVIDER");
    // The 医療費控除 settings of an earlier test.
    exec("DELETE FROM HOSEIKYU_PROVIDER_CLASS");
    exec("DELETE FROM HOSEIKYU_CARE_PLAN");
    // The receipts and runs an earlier test issued.
    for (const char* table :
         {"HOSEIKYU_RECEIPT", "HOSEIKYU_STATEMENT_RUN", "HOSEIKYU_STATEMENT_RUN_PATIENT"})
      exec(QString("DELETE FROM ") + table);
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P1', 'ひまわり訪問介護')");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P2', 'さくらデイサービス')");
  }

  // A billed row of the month; `type` 1 care, 2 self-pay, 100 by hand.
  void bill(int id, int patientId, const QString& serviceMonth, int type, const QString& provider,
            const QString& amount, const QString& remarks = "") {
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%4',%5,'%6',%7,'%8')")
             .arg(id)
             .arg(patientId)
             .arg(kMonth, serviceMonth)
             .arg(type)
             .arg(provider, amount, remarks));
  }

  void pay(int id, int patientId, const QString& day, const QString& amount) {
    exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                 "kingaku,remarks) VALUES (%1,%2,'%3','%4',NULL,%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(kMonth, day, amount));
  }

  // Patients, in the list's kana order:
  //  1 青木 一郎 (001): carried 3,000; care 12,340 (Oct), self-pay 5,000
  //    (Oct, P2), by hand おむつ代 1,200; paid 3,000 on 11/27.  Due 18,540.
  //  2 井上 花子 (002): a balance from October, nothing in November: no page.
  //  3 上田 次郎 (003): billed 1,000, paid 5,000: a credit of 4,000.
  //  4 江藤 三郎 (004): only a payment of 8,000 on 11/10.
  //  5 大野 四郎 (005): the column's ends: carried -99,999,999, billed
  //    99,999,999 by a provider that is gone (GONE).
  void fillMonth() {
    addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎"), .familyKana = "あおき", .firstKana = "いちろう"});
    addPatient({.id = 2, .familyName = "井上", .firstName = QString("花子"), .familyKana = "いのうえ", .firstKana = "はなこ"});
    addPatient({.id = 3, .familyName = "上田", .firstName = QString("次郎"), .familyKana = "うえだ", .firstKana = "じろう"});
    addPatient({.id = 4, .familyName = "江藤", .firstName = QString("三郎"), .familyKana = "えとう", .firstKana = "さぶろう"});
    addPatient({.id = 5, .familyName = "大野", .firstName = QString("四郎"), .familyKana = "おおの", .firstKana = "しろう"});

    addBalance(1, "2026/10/01", "0", "3000", "0", "3000");
    bill(1, 1, "2026/10/01", 1, "P1", "12340");
    bill(2, 1, "2026/10/01", 2, "P2", "5000");
    bill(3, 1, "2026/11/20", 100, "P1", "1200", "おむつ代");
    pay(1, 1, "2026/11/27", "3000");
    addBalance(1, kMonth, "3000", "18540", "3000", "18540");

    addBalance(2, "2026/10/01", "0", "7000", "0", "7000");

    bill(4, 3, "2026/10/01", 1, "P1", "1000");
    pay(2, 3, "2026/11/05", "5000");
    addBalance(3, kMonth, "0", "1000", "5000", "-4000");

    pay(3, 4, "2026/11/10", "8000");
    addBalance(4, kMonth, "0", "0", "8000", "-8000");

    addBalance(5, "2026/10/01", "0", "-99999999", "0", "-99999999");
    bill(5, 5, "2026/10/01", 1, "GONE", "99999999");
    addBalance(5, kMonth, "-99999999", "99999999", "0", "0");
  }

  StatementRequest request(StatementKind kind = StatementKind::Both) const {
    return {.month = QDate(2026, 11, 1), .issueDate = QDate(2026, 12, 5), .kind = kind};
  }

  static OfficeInfo office() {
    return {.name = "ほのか介護サービス",
            .postalCode = "123-4567",
            .address = "東京都千代田区一番町1-2-3\nほのかビル2階",
            .telephone = "03-1234-5678",
            .registrationNumber = "T1234567890123",
            .bankAccounts = "ほのか銀行 本店 普通 1234567 ホノカカイゴサービス",
            .footNote = "ご不明な点は事務所までお問い合わせください。"};
  }
};
