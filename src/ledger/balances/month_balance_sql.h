#pragma once
// The month's balance row written from the month's sums, as PSQL: the one
// writer of that row (month_balance_row.sql).  The typed payment and the
// billing detail save run it through StoreMonthBalance and
// StoreMonthPaymentAndBalance, the billing import and the debit import in
// blocks of their own.

#include <QHash>
#include <QString>

// A local procedure of an EXECUTE BLOCK,
//   StoreMonthBalanceRow (PATIENT_ID INTEGER, BILLING_MONTH DATE),
// that writes the patient's balance row of the billing month (the first of a
// month), inserting it when missing.  The months after it are left to the
// caller.  The text is ready for Qt's prepare.
QString StoreMonthBalanceRowProcedure();

// BooksSql of a block built on the month row writer, whose patient and
// billing month are its input parameters PATIENT_ID and BILLING_MONTH;
// `values` fills the block's other ${...}.
QString MonthBalanceSql(const QString& path, QHash<QString, QString> values = {});
