#include "ledger/payments/month_payment.h"

#include "db/database.h"

namespace {

// Amounts travel as plain decimal text and the server converts them, so no
// binary float ever stands between the amount and the column.
const QString& storeBlock() {
  static const QString block =
      "EXECUTE BLOCK (PATIENT_ID INTEGER = ?, BILLING_MONTH DATE = ?, PAID_ON DATE = ?,"
      " AMOUNT VARCHAR(40) = ?, REMARKS VARCHAR(200) = ?)\n"
      "AS\n"
      "DECLARE NEW_ID INTEGER;\n"
      "BEGIN\n" +
      StoreMonthPaymentPsql({": PATIENT_ID", ": BILLING_MONTH", ": PAID_ON",
                             "CAST(: AMOUNT AS NUMERIC(18,4))", ": REMARKS", "NEW_ID"}) +
      "END";
  return block;
}

}  // namespace

QString StoreMonthPaymentPsql(const MonthPaymentSql& names) {
  const QString newId = names.newIdVariable;
  return "  DELETE FROM NYUKIN WHERE PATIENT_ID = " + names.patient +
         " AND CLAIM_DATE = " + names.month + ";\n"
         "  SELECT COALESCE(MAX(NYUKIN_ID) + 1, 0) FROM NYUKIN INTO " + newId + ";\n"
         "  INSERT INTO NYUKIN (NYUKIN_ID, PATIENT_ID, CLAIM_DATE, NYUKIN_DATE, PROVIDER_ID,"
         " KINGAKU, REMARKS)\n"
         "    VALUES (: " + newId + ", " + names.patient + ", " + names.month + ", " +
         names.paidOn + ", NULL, " + names.amount + ", " + names.remarks + ");\n";
}

void StoreMonthPayment(Db& db, const MonthPayment& payment) {
  db.execPrepared(storeBlock(),
                  {payment.patientId, payment.month, payment.paidOn, payment.amount.toPlainText(),
                   payment.remarks.isNull() ? QString("") : payment.remarks});
}

MonthBalance EnterTypedPayment(Db& db, std::int32_t patientId, const QDate& month, Money amount,
                               const QDate& paidOn) {
  StoreMonthPayment(db, {.patientId = patientId,
                         .month = month,
                         .paidOn = paidOn,
                         .amount = amount,
                         .remarks = QString("")});
  return StoreMonthBalance(db, patientId, month);
}

MonthBalance EnterTypedPayment(std::int32_t patientId, const QDate& month, Money amount,
                               const QDate& paidOn) {
  MonthBalance stored;
  RunWrite([&](Db& db) { stored = EnterTypedPayment(db, patientId, month, amount, paidOn); });
  return stored;
}
