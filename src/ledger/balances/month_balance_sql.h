#pragma once
// The month's balance row written from the month's sums, as PSQL: the one
// text of that rule for the writers that run on the server (the billing
// import, the debit import), so that they store what StoreMonthBalance
// stores for a typed payment.
//
// The rule: zenzan is the balance the month starts from (PreviousBalanceSql
// in balance_sql.h: the month's stored zenzan when its row holds one,
// otherwise kurikoshi of the patient's latest row before the month), else 0; seikyu and nyukin are the sums of the month's seikyu and
// nyukin rows (0 without rows); kurikoshi is worked out from them by the
// chain step (balance_chain_sql.h).

#include <QString>

// A local procedure of an EXECUTE BLOCK,
//   StoreMonthBalanceRow (PATIENT_ID INTEGER, BILLING_MONTH DATE),
// that writes the patient's balance row of the billing month (the first of a
// month) by the rule above, inserting it when missing.  The months after it
// are left to the caller.  The text is ready for Qt's prepare: its variables
// are written ": NAME" and its comments hold no apostrophe.
QString StoreMonthBalanceRowProcedure();
