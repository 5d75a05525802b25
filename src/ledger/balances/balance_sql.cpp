/*
 * Assembles the SQL expressions for balance lookups: the carry into a month is the latest-row
 * lookup with its value and bound fixed, the previous balance a template filled with patient and
 * month.
 */
#include "ledger/balances/balance_sql.h"

#include "ledger/common/books_sql.h"

QString LatestBalanceRowSql(const QString& value, const QString& patient, MonthBound bound,
                            const QString& month, const QString& condition) {
  const QString comparison = bound == MonthBound::Before ? "<" : "<=";
  QString sql = "(SELECT FIRST 1 " + value + " FROM ZANDAKA Y WHERE Y.PATIENT_ID=" + patient +
                " AND Y.CLAIM_DATE" + comparison + month;
  if (!condition.isEmpty()) sql += " AND " + condition;
  return sql + " ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC)";
}

QString EarlierCarrySql(const QString& patient, const QString& month) {
  // COALESCE sits inside the subselect, so a NULL kurikoshi gives 0 while a missing row still
  // gives NULL.
  return LatestBalanceRowSql("COALESCE(Y.KURIKOSHI, 0)", patient, MonthBound::Before, month);
}

QString PreviousBalanceSql(const QString& patient, const QString& month) {
  return BooksSql("balances/previous_balance.sql", {{"patient", patient}, {"month", month}})
      .trimmed();
}
