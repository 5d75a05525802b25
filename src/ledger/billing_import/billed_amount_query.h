#pragma once
// The statement that lists a billing month's claims from the billing
// product: one row per patient, service month and provider, with the amount
// billed for care provided and the self-paid amount.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/money.h"
#include "ledger/patients/patients.h"

class Db;
class QSqlQuery;

// One row of the list as the billing product holds it: a patient, a service
// month and a provider, with the amounts of the billing month's claims.
struct BilledAmountRow {
  PatientRecord patient;
  QDate serviceMonth;    // invalid when the claims name none
  QString providerId;
  QString providerName;  // empty for a provider the product does not know
  Money careAmount;      // billed for care provided
  Money selfPay;         // the self-paid amount
};

// The claim detail texts live in one table per fiscal year (April to March),
// named by the year the fiscal year begins in: CLAIM_DETAIL_TEXT_2007 holds
// the billing months 2007/04 to 2008/03.
QString DetailTableName(const QDate& billingMonth);

// Whether the billing product has the detail table of the billing month's
// fiscal year: a product that never billed in a fiscal year has none.
// Throws DbError.
bool DetailTableExists(Db& db, const QDate& billingMonth);

// What the user is told when it has none: "ホロネアに平成22年度
// （2010年4月～2011年3月）の請求明細がありません。"
QString NoDetailsMessage(const QDate& billingMonth);

// The statement of the list of the billing month (the first day of a
// month), in the order the list shows: by the patients' kana; executed on
// `db` with its values bound.  The patient's columns come first, as
// PatientFromQuery reads them.  Throws DbError.
QSqlQuery BilledAmountQuery(Db& db, const QDate& billingMonth);

// The list of the billing month, read on `db`; nothing when the billing
// product has no detail table for the month's fiscal year.  Throws DbError.
std::optional<QList<BilledAmountRow>> ReadBilledAmounts(Db& db, const QDate& billingMonth);
