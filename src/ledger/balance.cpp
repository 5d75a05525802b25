#include "ledger/balance.h"

#include <QSqlQuery>
#include <QVariant>

#include "ledger/billing_month.h"
#include "db/database.h"

std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery q = db.query("SELECT kurikoshi , patient_id FROM zandaka WHERE patient_id=" +
                         QString::number(patientId) + " AND claim_date<" + SqlDate(month) +
                         " ORDER BY claim_date DESC");
  std::optional<Money> carry;
  if (q.next()) carry = MoneyFromField(q.value(0)).value_or(Money());
  CheckQuery(q);
  return carry;
}

void RecalcBalanceRow(Db& db, std::int32_t patientId, const QDate& month) {
  const QString condition =
      " WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(month);
  {
    QSqlQuery q = db.query("SELECT * FROM zandaka" + condition);
    const bool exists = q.next();
    CheckQuery(q);
    if (!exists) return;
  }
  const QString previous = GetPrevCarryOver(db, patientId, month).value_or(Money()).toPlainText();
  // Firebird computes kurikoshi from the row's stored seikyu and nyukin.
  db.exec("UPDATE zandaka SET zenzan=" + previous + ",kurikoshi=" + previous + "+seikyu-nyukin" +
          condition);
}

void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month) {
  QDate last;
  {
    QSqlQuery q = db.query("SELECT MAX(claim_date) FROM zandaka WHERE patient_id=" +
                           QString::number(patientId) + " AND claim_date>" + SqlDate(month));
    if (q.next() && !q.value(0).isNull()) last = q.value(0).toDate();
    CheckQuery(q);
  }
  if (!last.isValid()) return;
  // Billing months are first days; stepping from a first day meets every one.
  const QDate first(month.year(), month.month(), 1);
  for (QDate d = AddMonths(first, 1); d <= last; d = AddMonths(d, 1))
    RecalcBalanceRow(db, patientId, d);
}
