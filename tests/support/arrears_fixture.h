#pragma once
// A small ledger whose ages and monthly figures are worked out by hand, for
// the arrears list and the monthly summary (list month 2026/11).
//
// Balance at the end of 2026/11, and its ages (this month, 1, 2, 3+ back):
//   1 かとう    25000  8000 12000  5000     0  partial payments
//   2 さとう    35000  5000     0     0 30000  a balance older than every row
//   3 すずき    10000     0  4000     0  6000  gaps, no row this month
//   4 たなか    -3000  a credit (paid more than billed)
//   5 なかむら   7000     0  7000     0     0  an offset's negative bill this month
//   6 はやし        0  paid up: never listed
//   7 まつだ     5000  3000     0  2000     0  this month's row on the 15th
//   8 やまだ     4000     0     0     0  4000  NULL amounts; a later row
//   9 わたなべ   1500     0     0     0  1500  only a row years back
//  99 (no patient row in the billing product): never counted

#include "ledger_fixture.h"

class ArrearsTest : public LedgerTest {
 protected:
  void addArrearsPatient(int id, const QString& code, const QString& familyName,
                         const QString& familyKana) {
    addPatient({.id = id, .code = code, .familyName = familyName, .firstName = QString("一郎"),
                .familyKana = familyKana, .firstKana = "いちろう"});
  }

  void addTypedSeikyu(int id, int patientId, const QString& month, int type, const QString& amount) {
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%3',%4,'P1',%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(month)
             .arg(type)
             .arg(amount));
  }

  void addPayment(int id, int patientId, const QString& month, const QString& day,
                  const QString& amount) {
    exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                 "kingaku,remarks) VALUES (%1,%2,'%3','%4',NULL,%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(month, day, amount));
  }

  void fillArrearsFixture() {
    addArrearsPatient(1, "001", "加藤", "かとう");
    addArrearsPatient(2, "002", "佐藤", "さとう");
    addArrearsPatient(3, "013", "鈴木", "すずき");
    addArrearsPatient(4, "004", "田中", "たなか");
    addArrearsPatient(5, "120", "中村", "なかむら");
    addArrearsPatient(6, "006", "林", "はやし");
    addArrearsPatient(7, "007", "松田", "まつだ");
    addArrearsPatient(8, "008", "山田", "やまだ");
    addArrearsPatient(9, "009", "渡辺", "わたなべ");

    addBalance(1, "2026/08/01", "0", "10000", "0", "10000");
    addBalance(1, "2026/09/01", "10000", "10000", "10000", "10000");
    addBalance(1, "2026/10/01", "10000", "12000", "5000", "17000");
    addBalance(1, "2026/11/01", "17000", "8000", "0", "25000");
    addBalance(2, "2026/11/01", "30000", "5000", "0", "35000");
    addBalance(3, "2026/08/01", "0", "6000", "0", "6000");
    addBalance(3, "2026/10/01", "6000", "4000", "0", "10000");
    addBalance(4, "2026/10/01", "0", "5000", "8000", "-3000");
    addBalance(5, "2026/10/01", "0", "9000", "0", "9000");
    addBalance(5, "2026/11/01", "9000", "-2000", "0", "7000");
    addBalance(6, "2026/10/01", "0", "5000", "5000", "0");
    addBalance(7, "2026/09/01", "0", "2000", "0", "2000");
    addBalance(7, "2026/11/15", "2000", "3000", "0", "5000");
    addBalance(8, "2026/06/01", "NULL", "NULL", "NULL", "4000");
    addBalance(8, "2026/12/01", "4000", "0", "4000", "0");
    addBalance(9, "2024/05/01", "0", "1500", "0", "1500");
    addBalance(99, "2026/11/01", "0", "7777", "0", "7777");

    int id = 0;
    addTypedSeikyu(++id, 1, "2026/08/01", 1, "10000");
    addTypedSeikyu(++id, 3, "2026/08/01", 1, "6000");
    addTypedSeikyu(++id, 8, "2026/06/01", 1, "NULL");
    addTypedSeikyu(++id, 1, "2026/09/01", 1, "10000");
    addTypedSeikyu(++id, 7, "2026/09/01", 2, "2000");
    addTypedSeikyu(++id, 1, "2026/10/01", 1, "12000");
    addTypedSeikyu(++id, 3, "2026/10/01", 1, "4000");
    addTypedSeikyu(++id, 4, "2026/10/01", 2, "5000");
    addTypedSeikyu(++id, 5, "2026/10/01", 1, "9000");
    addTypedSeikyu(++id, 6, "2026/10/01", 2, "5000");
    addTypedSeikyu(++id, 1, "2026/11/01", 1, "8000");
    addTypedSeikyu(++id, 2, "2026/11/01", 2, "5000");
    addTypedSeikyu(++id, 5, "2026/11/01", 1, "-2000");
    addTypedSeikyu(++id, 7, "2026/11/15", 100, "3000");

    addPayment(1, 1, "2026/09/01", "2026/09/20", "10000");
    addPayment(2, 1, "2026/10/01", "2026/10/25", "5000");
    addPayment(3, 4, "2026/10/01", "2026/11/02", "8000");
    addPayment(4, 6, "2026/10/01", "2026/10/30", "5000");
    addPayment(5, 8, "2026/12/01", "2026/12/10", "4000");
  }
};
