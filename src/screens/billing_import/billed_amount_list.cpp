/*
 * Defines the columns of the billing import's list and turns each claim record into the text of
 * its row's cells. The column order in columns() must match BilledAmountColumn, because showRecord
 * and the tick methods address cells through that enum. The tick is held only as the cell text "1"
 * or "0", not in the claim record. SearchMonth runs CheckServiceMonths before it hands records to
 * the model, so a claim without a valid month stops the search before any row is shown.
 */
#include "screens/billing_import/billed_amount_list.h"

#include <stdexcept>

#include "core/billing_month.h"

QList<ColumnSpec> BilledAmountListModel::columns() {
  // Only the tick can be changed: the import stores the claims as they were
  // read.
  ColumnSpec tick = TextColumn("tick", "選択", 5.37, false);
  tick.kind = CellKind::Check;
  tick.locked = false;
  ColumnSpec total = MoneyColumn("total", "合計請求額");
  // The ids must match the two amount columns below; showRecord writes no total, as 10000 and 500
  // give 10500 by this formula.
  total.formula = {{"careAmount", +1}, {"selfPay", +1}};
  const QList<ColumnSpec> claim = {
      TextColumn("providerId", "事業所番号", 0, false),
      TextColumn("providerName", "事業所名", 15, false),
      TextColumn("serviceMonth", "対象年月", 10.83, false),
      MoneyColumn("careAmount", "請求額"),
      MoneyColumn("selfPay", "請求額(自費)"),
      total,
  };
  return QList<ColumnSpec>{tick} + PatientColumns() + claim;
}

bool BilledAmountListModel::isTicked(int row) const {
  return text(row, BilledAmountColumn::Tick) == "1";
}

void BilledAmountListModel::setTicked(int row, bool ticked) {
  show(row, BilledAmountColumn::Tick, ticked ? "1" : "0");
}

// A value the product does not hold leaves its cell empty.
void BilledAmountListModel::showRecord(int row) {
  const BilledAmountRow& claim = record(row);
  ShowPatientCells(*this, row, columnIndex(BilledAmountColumn::Patient), claim.patient);
  show(row, BilledAmountColumn::ProviderId, claim.providerId);
  show(row, BilledAmountColumn::ProviderName, claim.providerName);
  show(row, BilledAmountColumn::ServiceMonth, serviceMonthText(claim.serviceMonth));
  show(row, BilledAmountColumn::CareAmount, claim.careAmount.toPlainText());
  show(row, BilledAmountColumn::SelfPay, claim.selfPay.toPlainText());
}

QString BilledAmountListModel::serviceMonthText(const QDate& month) {
  auto known = serviceMonthTexts_.constFind(month);
  // insert returns the position of the new entry, so a month seen for the first time and a cached
  // one are both read through the same iterator.
  if (known == serviceMonthTexts_.cend()) known = serviceMonthTexts_.insert(month, EraMonthText(month));
  return known.value();
}

void CheckServiceMonths(const QList<BilledAmountRow>& rows) {
  for (const BilledAmountRow& row : rows)
    if (!row.serviceMonth.isValid()) throw std::runtime_error("対象年月が日付ではありません");
}
