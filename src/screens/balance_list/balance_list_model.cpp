#include "screens/balance_list/balance_list_model.h"

QList<ColumnSpec> BalanceListModel::columns() {
  ColumnSpec balance = MoneyColumn("balance", "差引残高", true);
  balance.formula = {{"previousBalance", +1}, {"billed", +1}, {"paid", -1}};
  return PatientColumns() + QList<ColumnSpec>{
                                // A previous balance typed here would be stored and carried
                                // forward, so it stays read-only like the other computed amounts.
                                MoneyColumn("previousBalance", "前月残高", true),
                                MoneyColumn("billed", "請求額", true),
                                MoneyColumn("paid", "入金額", false),
                                balance,
                            };
}

void BalanceListModel::showRecord(int row) {
  const BalanceListRecord& shown = record(row);
  ShowPatientCells(*this, row, 0, shown.patient);
  // Empty cells for what the patient's rows do not give.
  if (shown.shown.previousBalance) show(row, BalanceListColumn::PreviousBalance, shown.shown.previousBalance->toPlainText());
  if (shown.shown.billed) show(row, BalanceListColumn::Billed, shown.shown.billed->toPlainText());
  if (shown.shown.paid) show(row, BalanceListColumn::Paid, shown.shown.paid->toPlainText());
}

void BalanceListModel::showMonthBalance(int row, const MonthBalance& balance) {
  ShownBalance& shown = record(row).shown;
  shown.previousBalance = balance.previousBalance;
  shown.billed = balance.billed;
  shown.paid = balance.paid;
  show(row, BalanceListColumn::PreviousBalance, balance.previousBalance.toPlainText());
  show(row, BalanceListColumn::Billed, balance.billed.toPlainText());
  show(row, BalanceListColumn::Paid, balance.paid.toPlainText());
}

void BalanceListModel::showPaid(int row, const std::optional<Money>& paid) {
  record(row).shown.paid = paid;
  show(row, BalanceListColumn::Paid, paid ? paid->toPlainText() : QString());
}

bool BalanceListModel::isZeroRow(int row) const {
  for (BalanceListColumn column : {BalanceListColumn::PreviousBalance, BalanceListColumn::Billed,
                                   BalanceListColumn::Paid, BalanceListColumn::Balance}) {
    if (!amount(row, column).value_or(Money()).isZero()) return false;
  }
  return true;
}
