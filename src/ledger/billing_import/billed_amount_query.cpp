#include "ledger/billing_import/billed_amount_query.h"

#include <QSqlQuery>

#include "db/database.h"
#include "core/billing_month.h"

namespace {

// The detail items that together make the amount billed for care provided.
const QString kCareAmountItems = "201035, 201041, 201047, 201053";

}  // namespace

namespace {

// The year the billing month's fiscal year (April to March) begins in.
int fiscalYearOf(const QDate& billingMonth) {
  return billingMonth.month() < 4 ? billingMonth.year() - 1 : billingMonth.year();
}

}  // namespace

QString DetailTableName(const QDate& billingMonth) {
  return "CLAIM_DETAIL_TEXT_" + QString("%1").arg(fiscalYearOf(billingMonth), 4, 10, QChar('0'));
}

bool DetailTableExists(Db& db, const QDate& billingMonth) {
  QSqlQuery lookUp(db.connection());
  lookUp.setForwardOnly(true);
  if (!lookUp.prepare("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"))
    CheckQuery(lookUp);
  lookUp.bindValue(0, DetailTableName(billingMonth));
  db.exec(lookUp);
  const bool exists = lookUp.next() && lookUp.value(0).toInt() > 0;
  CheckQuery(lookUp);
  return exists;
}

QString NoDetailsMessage(const QDate& billingMonth) {
  const int firstYear = fiscalYearOf(billingMonth);
  return QString("ホロネアに%1（%2年4月～%3年3月）の請求明細がありません。")
      .arg(EraFiscalYearText(firstYear))
      .arg(firstYear)
      .arg(firstYear + 1);
}

// Each claim's two amounts are summed on their own before the claims are
// grouped, so that neither a claim's other detail items nor its number of
// detail rows change what it adds: joining the detail rows and the self-pay
// row side by side would count the self-pay once per detail row.  A claim is
// listed when it has a care amount item or a self-pay row.
QSqlQuery BilledAmountQuery(Db& db, const QDate& billingMonth) {
  const QString sql =
      QString("SELECT P.PATIENT_ID") +
      ",P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME" +
      ",P.PATIENT_BIRTHDAY" +
      ",P.PATIENT_SEX" +
      ",P.PATIENT_CODE" +
      ",P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA" +
      ",CL.TARGET_DATE" +
      ",CL.PROVIDER_ID" +
      ",PV.PROVIDER_NAME" +
      "," + ExactMoneySql("SUM(COALESCE(CL.CARE_AMOUNT, 0))") +
      "," + ExactMoneySql("SUM(COALESCE(CL.SELF_PAY, 0))") +
      " FROM (SELECT C.PATIENT_ID, C.PROVIDER_ID, C.TARGET_DATE" +
      ",(SELECT SUM(CAST(COALESCE(S.DETAIL_VALUE, 0) AS NUMERIC(12,0)))" +
      " FROM " + DetailTableName(billingMonth) + " S" +
      " WHERE S.CLAIM_ID=C.CLAIM_ID AND S.SYSTEM_BIND_PATH IN (" + kCareAmountItems + ")" +
      ") AS CARE_AMOUNT" +
      ",(SELECT SUM(COALESCE(CP.SELF_PAY_NO1, 0)+COALESCE(CP.SELF_PAY_NO2, 0)" +
      "+COALESCE(CP.SELF_PAY_NO3, 0)+COALESCE(CP.OTHER_PAY_NO1, 0)" +
      "+COALESCE(CP.OTHER_PAY_NO2, 0)+COALESCE(CP.OTHER_PAY_NO3, 0)" +
      "+COALESCE(CP.OTHER_PAY_NO4, 0)+COALESCE(CP.OTHER_PAY_NO5, 0))" +
      " FROM CLAIM_PATIENT_DETAIL CP WHERE CP.CLAIM_ID=C.CLAIM_ID) AS SELF_PAY" +
      " FROM CLAIM C WHERE C.CLAIM_DATE=?) CL" +
      " INNER JOIN PATIENT P ON CL.PATIENT_ID=P.PATIENT_ID" +
      " LEFT JOIN PROVIDER PV ON PV.PROVIDER_ID=CL.PROVIDER_ID" +
      " WHERE CL.CARE_AMOUNT IS NOT NULL OR CL.SELF_PAY IS NOT NULL" +
      " GROUP BY P.PATIENT_ID, P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME, P.PATIENT_BIRTHDAY," +
      " P.PATIENT_SEX, P.PATIENT_CODE" +
      ",P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA, CL.TARGET_DATE, CL.PROVIDER_ID," +
      " PV.PROVIDER_NAME" +
      " ORDER BY P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA ";
  return db.query(sql, {billingMonth});
}

std::optional<QList<BilledAmountRow>> ReadBilledAmounts(Db& db, const QDate& billingMonth) {
  if (!DetailTableExists(db, billingMonth)) return std::nullopt;
  QList<BilledAmountRow> rows;
  QSqlQuery query = BilledAmountQuery(db, billingMonth);
  while (query.next()) {
    BilledAmountRow row;
    row.patient = PatientFromQuery(query);
    row.serviceMonth = query.value(8).toDate();
    row.providerId = query.value(9).toString();
    row.providerName = query.value(10).toString();
    row.careAmount = MoneyFromFieldOrZero(query.value(11));
    row.selfPay = MoneyFromFieldOrZero(query.value(12));
    rows << row;
  }
  CheckQuery(query);
  return rows;
}
