#include "screens/billing_detail/billing_detail_model.h"

#include "core/billing_month.h"

// The provider's name and the month are shown, never saved: typing into them
// would be lost without a word, so they take no typing.  The same holds for
// the provider of a loaded row (locked when it is shown); a new row's
// provider is stored.
QList<ColumnSpec> BillingDetailModel::columns() {
  return {
      TextColumn("id", "ID", 0, true, false),
      TextColumn("claimType", "データ種類コード", 0, true, false),
      TextColumn("providerId", "事業所番号", 0, false, false),
      TextColumn("providerName", "事業所名", 18.75),
      TextColumn("claimMonth", "請求月", 10.33),
      MoneyColumn("amount", "金額", false),
      TextColumn("item", "項目", 30.25, false, false),
  };
}

void BillingDetailModel::showRecord(int row) {
  const BillingDetailLine& line = record(row);
  const BillingDetailRow& stored = line.stored;
  if (line.state != BillingDetailLine::Added) show(row, BillingDetailColumn::Id, QString::number(stored.id));
  show(row, BillingDetailColumn::ClaimType, stored.claimType);
  show(row, BillingDetailColumn::ProviderId, stored.providerId);
  show(row, BillingDetailColumn::ProviderName, stored.providerName);
  show(row, BillingDetailColumn::ClaimMonth, EraMonthText(stored.claimMonth));
  if (stored.amount) show(row, BillingDetailColumn::Amount, stored.amount->toPlainText());
  show(row, BillingDetailColumn::Item, stored.item);
  setCellLocked(row - 1, columnIndex(BillingDetailColumn::ProviderId),
                readOnly_ || line.state != BillingDetailLine::Added);
  for (BillingDetailColumn typed : {BillingDetailColumn::Amount, BillingDetailColumn::Item})
    setCellLocked(row - 1, columnIndex(typed), readOnly_);
}
