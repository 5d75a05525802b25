#include "ledger/balance.h"

#include <QSqlQuery>
#include <QVariant>

#include "db/database.h"

namespace {

// Re-derives the patient's rows after the month on the server, in month
// order, starting from the balance of the month's own row or of the latest
// row before it: each row's zenzan is the balance the row before it carries, however
// far back that row lies, and its kurikoshi is zenzan + seikyu - nyukin.  A
// NULL balance passes 0 on.  Rows not on a first day are no billing months
// (the program never writes one): they stay as stored, but their balance is
// still passed on.  Every amount stays NUMERIC(18,4) on the way.
const char kCarryForward[] = R"(EXECUTE BLOCK (patient INTEGER = ?, after_month DATE = ?)
AS
DECLARE carry NUMERIC(18,4);
DECLARE row_month DATE;
DECLARE billed NUMERIC(18,4);
DECLARE paid NUMERIC(18,4);
DECLARE balance NUMERIC(18,4);
BEGIN
  carry = COALESCE((SELECT FIRST 1 kurikoshi FROM zandaka
                    WHERE patient_id = :patient AND claim_date <= :after_month
                    ORDER BY claim_date DESC), 0);
  FOR SELECT claim_date, seikyu, nyukin, kurikoshi FROM zandaka
      WHERE patient_id = :patient AND claim_date > :after_month
      ORDER BY claim_date
      INTO :row_month, :billed, :paid, :balance DO
  BEGIN
    IF (EXTRACT(DAY FROM row_month) = 1) THEN
    BEGIN
      balance = carry + billed - paid;
      UPDATE zandaka SET zenzan = :carry, kurikoshi = :balance
        WHERE patient_id = :patient AND claim_date = :row_month;
    END
    carry = COALESCE(balance, 0);
  END
END)";

}  // namespace

std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery q = db.query("SELECT kurikoshi , patient_id FROM zandaka WHERE patient_id=" +
                         QString::number(patientId) + " AND claim_date<" + SqlDate(month) +
                         " ORDER BY claim_date DESC");
  std::optional<Money> carry;
  if (q.next()) carry = MoneyFromField(q.value(0)).value_or(Money());
  CheckQuery(q);
  return carry;
}

void RecalcBalanceRow(Db& db, std::int32_t patientId, const QDate& month) {
  const QString condition =
      " WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(month);
  {
    QSqlQuery q = db.query("SELECT * FROM zandaka" + condition);
    const bool exists = q.next();
    CheckQuery(q);
    if (!exists) return;
  }
  const QString previous = GetPrevCarryOver(db, patientId, month).value_or(Money()).toPlainText();
  // Firebird computes kurikoshi from the row's stored seikyu and nyukin.
  db.exec("UPDATE zandaka SET zenzan=" + previous + ",kurikoshi=" + previous + "+seikyu-nyukin" +
          condition);
}

void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month) {
  db.execPrepared(kCarryForward, {patientId, month});
}
