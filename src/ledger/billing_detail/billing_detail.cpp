#include "ledger/billing_detail/billing_detail.h"

#include <QSqlQuery>

#include "core/claim_type.h"
#include "db/database.h"
#include "ledger/history/change_history.h"

namespace {

// seikyu holds no NULL: an empty text is stored as the empty text.
QString textValue(const QString& text) { return text.isNull() ? QString("") : text; }

// Amounts travel as plain decimal text and the server converts them, so no
// binary float ever stands between the cell and the column.
const char kAmountParameter[] = "CAST(? AS VARCHAR(40))";

// One seikyu row with the next id.  The new id sees the rows inserted
// before it in the same transaction, so the new rows of one save get
// consecutive ids in their order.
void insertBillingRow(Db& db, std::int32_t patientId, const QDate& month, const QDate& targetDate,
                      std::int32_t claimType, const QString& providerId, Money amount,
                      const QString& item) {
  const std::int32_t newId = NextId(db, "seikyu", "seikyu_id");
  db.execPrepared(
      QString("INSERT INTO seikyu (") +
          "seikyu_id,patient_id,claim_date,target_date,claim_type,provider_id,kingaku,remarks" +
          ") VALUES (?,?,?,?,?,?," + kAmountParameter + ",?)",
      {newId, patientId, month, targetDate, claimType, textValue(providerId),
       amount.toPlainText(), textValue(SqlText(item))});
}

void writeChange(Db& db, std::int32_t patientId, const QDate& month,
                 const BillingDetailChange& change) {
  switch (change.kind) {
    case BillingDetailChange::Edited:
      // No row changed: another workstation removed it, as a new import of
      // the month does.  Saving the rest would leave the user's edit lost.
      if (db.execPrepared(QString("UPDATE seikyu SET kingaku=") + kAmountParameter +
                              ", remarks=? WHERE seikyu_id=?",
                          {change.amount.toPlainText(), textValue(SqlText(change.item)),
                           change.id}) == 0) {
        throw ConflictError(QString("%1行目の明細は、他の端末で削除されています。\r\n"
                                    "画面を閉じて、明細を開き直してください。")
                                .arg(change.row));
      }
      break;
    case BillingDetailChange::Added:
      insertBillingRow(db, patientId, month, QDate::currentDate(), kClaimTypeByHand,
                       change.providerId, change.amount, change.item);
      break;
    case BillingDetailChange::Removed:
      if (change.id != -1) db.execPrepared("DELETE FROM seikyu WHERE seikyu_id=?", {change.id});
      break;
  }
}

}  // namespace

QList<BillingDetailRow> ReadBillingDetailRows(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery query = db.query(
      "SELECT S.seikyu_id, S.claim_date, S.claim_type, S.provider_id, P.provider_name, " +
          ExactMoneySql("S.kingaku") + ", S.remarks"
          " FROM seikyu S LEFT JOIN PROVIDER P ON S.provider_id=P.provider_id"
          " WHERE S.patient_id=? AND S.claim_date=?"
          " ORDER BY S.target_date, S.claim_type, S.seikyu_id",
      {patientId, month});
  QList<BillingDetailRow> rows;
  while (query.next()) {
    BillingDetailRow row;
    row.id = query.value(0).toInt();
    row.claimMonth = query.value(1).toDate();
    row.claimType = query.value(2).toString();
    row.providerId = query.value(3).toString();
    row.providerName = query.value(4).toString();
    row.amount = MoneyFromField(query.value(5));
    row.item = query.value(6).toString();
    rows.append(row);
  }
  CheckQuery(query);
  return rows;
}

MonthBalance SaveBillingDetail(std::int32_t patientId, const QDate& month,
                               const QList<BillingDetailChange>& changes) {
  MonthBalance balance;
  RunWrite([&](Db& db) {
    NameOperation(db, operation_name::kDetailEdit);
    for (const BillingDetailChange& change : changes) writeChange(db, patientId, month, change);
    balance = StoreMonthBalance(db, patientId, month);
  });
  return balance;
}
