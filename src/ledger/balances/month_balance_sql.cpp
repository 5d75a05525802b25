#include "ledger/balances/month_balance_sql.h"

#include "ledger/balances/balance_chain_sql.h"
#include "ledger/balances/balance_sql.h"

QString StoreMonthBalanceRowProcedure() {
  const QString patient = ": PATIENT_ID";
  const QString month = ": BILLING_MONTH";
  const QString ofTheMonth = " WHERE patient_id = " + patient + " AND claim_date = " + month;
  return "DECLARE PROCEDURE StoreMonthBalanceRow (PATIENT_ID INTEGER, BILLING_MONTH DATE)\nAS\n" +
         BalanceChainDeclarations() +
         "BEGIN\n"
         "    chain_date = BILLING_MONTH;\n"
         "    chain_carry = COALESCE(" + PreviousBalanceSql(patient, month) + ", 0);\n"
         "    chain_seikyu = COALESCE((SELECT SUM(kingaku) FROM seikyu" + ofTheMonth + "), 0);\n"
         "    chain_nyukin = COALESCE((SELECT SUM(kingaku) FROM nyukin" + ofTheMonth + "), 0);\n" +
         BalanceChainStep() +
         "    UPDATE OR INSERT INTO zandaka (claim_date, patient_id, zenzan, seikyu, nyukin,"
         " kurikoshi)\n"
         "      VALUES (" + month + ", " + patient + ", : new_zenzan, : chain_seikyu,"
         " : chain_nyukin, : new_kurikoshi)\n"
         "      MATCHING (patient_id, claim_date);\n"
         "END\n";
}
