#include "ledger/payments/month_payment.h"

#include "db/database.h"
#include "ledger/balances/month_balance_sql.h"
#include "ledger/common/books_sql.h"

namespace {

// The payment's values as the block of store_payment_and_balance.sql takes
// them.  Amounts travel as plain decimal
// text and the server converts them, so no binary float ever stands between
// the amount and the column.
QVariantList paymentValues(const MonthPayment& payment) {
  return {payment.patientId, payment.month, payment.paidOn, payment.amount.toPlainText(),
          payment.remarks.isNull() ? QString("") : payment.remarks,
          payment.means ? QVariant(static_cast<int>(*payment.means)) : QVariant(QMetaType::fromType<int>()),
          payment.operation};
}

}  // namespace

QString StoreMonthPaymentPsql(const MonthPaymentSql& names) {
  return BooksSql("payments/month_payment.sql", {{"patient", names.patient},
                                                 {"month", names.month},
                                                 {"paid_on", names.paidOn},
                                                 {"amount", names.amount},
                                                 {"remarks", names.remarks},
                                                 {"means", names.means},
                                                 {"new_id", names.newIdVariable}});
}

MonthBalance StoreMonthPaymentAndBalance(Db& db, const MonthPayment& payment) {
  static const QString block = MonthBalanceSql(
      "payments/store_payment_and_balance.sql",
      {{"month_payment", StoreMonthPaymentPsql({": PATIENT_ID", ": BILLING_MONTH", ": PAID_ON",
                                                "CAST(: AMOUNT AS NUMERIC(18,4))", ": REMARKS",
                                                ": MEANS", "NEW_ID"})}});
  return RunMonthBalanceBlock(db, block, paymentValues(payment));
}

MonthBalance EnterTypedPayment(Db& db, std::int32_t patientId, const QDate& month, Money amount,
                               const QDate& paidOn, PaymentMeans means) {
  return StoreMonthPaymentAndBalance(db, {.patientId = patientId,
                                          .month = month,
                                          .paidOn = paidOn,
                                          .amount = amount,
                                          .remarks = QString(""),
                                          .means = means});
}

MonthBalance EnterTypedPayment(std::int32_t patientId, const QDate& month, Money amount,
                               const QDate& paidOn, PaymentMeans means) {
  MonthBalance stored;
  RunWrite([&](Db& db) { stored = EnterTypedPayment(db, patientId, month, amount, paidOn, means); });
  return stored;
}
