#include "ledger/arrears/aging.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "db/database.h"
#include "core/billing_month.h"
#include "ledger/allocation/allocation.h"
#include "ledger/balances/balance_sql.h"

namespace {

// One row per patient of the billing product whose balance at the end of
// the month is not 0: the balance, the month's and the two earlier months'
// billed sums, and the last billing month up to the month with a payment
// (its paid amount, and the latest day a payment of it was entered).
//
// The balance and the last payment each come from one probe of the
// descending (patient, month) index; the billed sums from the patient's rows
// of the three months.  A row dated within a month counts in that month.
// `values` gets the dates for its parameters.
QString arrearsQuery(const QDate& month, QVariantList& values) {
  const QDate oneBack = AddMonths(month, -1);
  const QDate twoBack = AddMonths(month, -2);
  const QDate nextMonth = AddMonths(month, 1);
  auto billedBetween = [](const QDate& from, const QDate& before, QVariantList& values) {
    values << from << before;
    return ExactMoneySql("SUM(CASE WHEN Z.CLAIM_DATE>=? AND Z.CLAIM_DATE<?"
                         " THEN COALESCE(Z.SEIKYU,0) ELSE 0 END)");
  };
  // The dates in the order of their parameters in the text, one statement
  // each (the operands of + have no order of evaluation).
  QStringList billed;
  billed << billedBetween(month, nextMonth, values);
  billed << billedBetween(oneBack, month, values);
  billed << billedBetween(twoBack, oneBack, values);
  values << nextMonth << nextMonth << twoBack << nextMonth;
  const QString balances =
      "SELECT P.PATIENT_ID,"
      " COALESCE(" + EarlierCarrySql("P.PATIENT_ID", "?") + ", 0) AS BALANCE, " +
      LatestBalanceRowSql("Y.CLAIM_DATE", "P.PATIENT_ID", MonthBound::Before, "?", "Y.NYUKIN>0") +
      " AS PAID_MONTH FROM PATIENT P";
  return "SELECT A.PATIENT_ID, " + ExactMoneySql("A.BALANCE") + ", " + billed.join(", ") + ", " +
         ExactMoneySql("L.NYUKIN") + ", L.CLAIM_DATE,"
         " (SELECT MAX(N.NYUKIN_DATE) FROM NYUKIN N"
         "   WHERE N.PATIENT_ID=A.PATIENT_ID AND N.CLAIM_DATE=L.CLAIM_DATE)"
         " FROM (" + balances + ") A"
         " LEFT JOIN ZANDAKA Z ON Z.PATIENT_ID=A.PATIENT_ID AND Z.CLAIM_DATE>=?"
         " AND Z.CLAIM_DATE<?"
         " LEFT JOIN ZANDAKA L ON L.PATIENT_ID=A.PATIENT_ID AND L.CLAIM_DATE=A.PAID_MONTH"
         " WHERE A.BALANCE<>0"
         " GROUP BY A.PATIENT_ID, A.BALANCE, L.NYUKIN, L.CLAIM_DATE"
         " ORDER BY A.PATIENT_ID";
}

}  // namespace

BalanceAges SplitByAge(Money balance, const std::array<Money, 3>& billed) {
  // The payments' rule (ledger/allocation): what they settled came off the
  // oldest debts, so of the debts oldest first (everything before the three
  // months as one, then two months back, one back, this month) the payments
  // left the balance owed on the newest.  A month billed 0 or below owes
  // nothing of its own.
  BalanceAges ages{};
  if (balance <= Money()) return ages;
  QList<Money> debts{balance};
  Money debtTotal = balance;
  for (int back = static_cast<int>(billed.size()) - 1; back >= 0; --back) {
    debts << billed[back];
    debtTotal += std::max(billed[back], Money());
  }
  // The pieces no credit reached are what stays owed; debt k stands
  // kAgeCount - 1 - k months back, the first of them for every older one.
  for (const MatchedPiece& piece : MatchOldestFirst(debts, {debtTotal - balance}))
    if (piece.credit < 0) ages[kAgeCount - 1 - piece.debt] += piece.amount;
  return ages;
}

std::optional<Age> OldestAge(const BalanceAges& ages) {
  for (int age = kAgeCount - 1; age >= 0; --age) {
    if (ages[age] > Money()) return static_cast<Age>(age);
  }
  return std::nullopt;
}

QList<PatientArrears> ReadArrears(Db& db, const QDate& month) {
  QVariantList values;
  const QString sql = arrearsQuery(month, values);
  QSqlQuery query = db.query(sql, values);
  QList<PatientArrears> arrears;
  while (query.next()) {
    PatientArrears patient;
    patient.patientId = query.value(0).toInt();
    patient.balance = MoneyFromFieldOrZero(query.value(1));
    patient.ages = SplitByAge(patient.balance,
                              {MoneyFromFieldOrZero(query.value(2)), MoneyFromFieldOrZero(query.value(3)),
                               MoneyFromFieldOrZero(query.value(4))});
    if (!query.value(6).isNull()) {
      patient.lastPaymentAmount = MoneyFromFieldOrZero(query.value(5));
      patient.lastPaymentDate = query.value(7).toDate();
    }
    arrears << patient;
  }
  CheckQuery(query);
  return arrears;
}
