#pragma once
// The month's balance row written from the month's sums, as PSQL: the one
// text of that rule for the writers that run on the server (the billing
// import, the debit import), so that they store what StoreMonthBalance
// stores for a typed payment.
//
// The rule: zenzan is the month's stored zenzan when its row holds one,
// otherwise kurikoshi of the patient's latest row before the month,
// otherwise 0; seikyu and nyukin are the sums of the month's seikyu and
// nyukin rows (0 without rows); kurikoshi is worked out from them by the
// chain step (balance_chain_sql.h).

#include <QString>

// The balance the patient's month starts from, as one SQL expression:
// COALESCE(the month's stored zenzan, kurikoshi of the latest earlier row,
// 0).  `patient` and `month` are SQL expressions, literals or a block's
// variables (": PATIENT_ID").  PreviousBalance reads it.
QString PreviousBalanceSql(const QString& patient, const QString& month);

// A local procedure of an EXECUTE BLOCK,
//   StoreMonthBalanceRow (PATIENT_ID INTEGER, BILLING_MONTH DATE),
// that writes the patient's balance row of the billing month (the first of a
// month) by the rule above, inserting it when missing.  The months after it
// are left to the caller.  The text is ready for Qt's prepare: its variables
// are written ": NAME" and its comments hold no apostrophe.
QString StoreMonthBalanceRowProcedure();
