#pragma once
// The statement that lists a billing month's claims from the billing
// product: one row per patient, service month and provider, with the amount
// billed for care provided (SEIKYU) and the self-paid amount (JIHI).

#include <QDate>
#include <QString>

class Db;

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

// The list of the billing month (the first day of a month).
QString SeikyuInfoQuery(const QDate& billingMonth);
