#include "ledger/balances/latest_balances.h"

#include <QSqlQuery>
#include <QStringList>

#include "db/database.h"

namespace {

// The inner FIRST 1 walks the descending (patient, month) index from the
// month down, so each patient costs one index probe.
QString latestRowsQuery(const QDate& month) {
  return "SELECT Z.PATIENT_ID, Z.CLAIM_DATE, " + BalanceAmountsSql("Z.") +
         " FROM (SELECT P.PATIENT_ID,"
         " (SELECT FIRST 1 Y.CLAIM_DATE FROM ZANDAKA Y"
         " WHERE Y.PATIENT_ID=P.PATIENT_ID AND Y.CLAIM_DATE<=" +
         SqlDate(month) +
         " ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC) AS LATEST"
         " FROM PATIENT P WHERE P.SHOW_FLAG=1) L"
         " JOIN ZANDAKA Z ON Z.PATIENT_ID=L.PATIENT_ID AND Z.CLAIM_DATE=L.LATEST";
}

}  // namespace

QString BalanceAmountsSql(const QString& prefix) {
  QStringList amounts;
  for (const char* column : {"ZENZAN", "SEIKYU", "NYUKIN", "KURIKOSHI"})
    amounts << ExactMoneySql(prefix + column);
  return amounts.join(", ");
}

BalanceRow BalanceRowFromQuery(const QSqlQuery& query, int firstColumn) {
  BalanceRow row;
  row.claimDate = query.value(firstColumn).toDate();
  row.zenzan = MoneyFromField(query.value(firstColumn + 1));
  row.seikyu = MoneyFromField(query.value(firstColumn + 2));
  row.nyukin = MoneyFromField(query.value(firstColumn + 3));
  row.kurikoshi = MoneyFromField(query.value(firstColumn + 4));
  return row;
}

LatestBalances LatestBalances::Read(Db& db, const QDate& month) {
  LatestBalances balances;
  QSqlQuery query = db.query(latestRowsQuery(month));
  while (query.next()) {
    balances.rows_.insert(query.value(0).toInt(), BalanceRowFromQuery(query, 1));
  }
  CheckQuery(query);
  return balances;
}

const BalanceRow* LatestBalances::find(std::int32_t patientId) const {
  const auto it = rows_.constFind(patientId);
  return it == rows_.cend() ? nullptr : &it.value();
}
