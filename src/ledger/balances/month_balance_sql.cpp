/*
 * Loads the PSQL texts of the chain step and the month row writer, keeping each fixed text in a
 * static from its first use.
 */
#include "ledger/balances/month_balance_sql.h"

#include "ledger/balances/balance_chain_sql.h"
#include "ledger/common/books_sql.h"

QString BalanceChainDeclarations() {
  static const QString text = BooksSql("balances/chain_declarations.sql");
  return text;
}

QString BalanceChainStep() {
  static const QString text = BooksSql("balances/chain_step.sql");
  return text;
}

QString MonthBalanceSql(const QString& path, QHash<QString, QString> values) {
  // insert replaces an existing key, so these two parameters win over any the caller passed.
  values.insert("patient", ": PATIENT_ID");
  values.insert("month", ": BILLING_MONTH");
  return BooksSql(path, values);
}

QString StoreMonthBalanceRowProcedure() {
  static const QString text = MonthBalanceSql("balances/month_balance_row.sql");
  return text;
}
