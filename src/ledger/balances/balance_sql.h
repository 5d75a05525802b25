#pragma once
// The SQL texts of a patient's balances that every reader and writer of the
// ledger shares: the latest zandaka row up to a month, the balance carried
// into a month and the balance a month starts from.  Each is an expression
// that a statement or a block embeds, with the patient and the month given
// as SQL (a column such as "P.PATIENT_ID", a bound parameter "?", a PSQL
// variable such as ": row_patient").

#include <QString>

// Which rows count: those before the month, or those up to it, the month's
// own row included.
enum class MonthBound { Before, UpTo };

// "(SELECT FIRST 1 <value> FROM ZANDAKA Y WHERE Y.PATIENT_ID=<patient> AND
// Y.CLAIM_DATE<=<month> ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC)":
// `value` (written over the row's alias Y, such as "Y.KURIKOSHI") of the
// patient's latest row before or up to the month, NULL when there is none.
// Walking the descending (patient, month) index from the month down, it
// costs one index probe per patient.  `condition` (over Y) narrows the rows
// that count, such as "Y.NYUKIN>0".  A row off the first of a month counts
// by its date: "up to the end of a month" is Before the next month.
QString LatestBalanceRowSql(const QString& value, const QString& patient, MonthBound bound,
                            const QString& month, const QString& condition = QString());

// The balance carried into the month: the kurikoshi of the patient's latest
// row before it, a NULL one counting as 0; NULL when there is no such row.
QString EarlierCarrySql(const QString& patient, const QString& month);

// The balance the patient's month starts from: the month's own zenzan when
// its row holds one (so an opening balance in a first row stays), otherwise
// the balance carried into the month; NULL when there is neither.  The
// ledger's one rule of the previous balance (previous_balance.sql): the
// balance list shows it, the month row writer stores it, the statements
// print it.  `patient` and `month` may be `?`, each then bound twice.
QString PreviousBalanceSql(const QString& patient, const QString& month);
