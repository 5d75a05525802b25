/*
 * Keeps each row's record and its cells in step: a new amount goes into the record first, and the
 * amount cells are then rewritten from it. The balance is not written with them, because its
 * column derives it from the other three. Filling a row also applies the current payment lock, so
 * rows filled after the lock was set follow it too.
 */
#include "screens/balance_list/balance_list_model.h"

QList<ColumnSpec> BalanceListModel::columns() {
  ColumnSpec balance = MoneyColumn("balance", "差引残高", true);
  // For example, 5000 carried over, 3000 billed and 2000 paid give 5000 + 3000 - 2000 = 6000.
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
  ShowPatientCells(*this, row, 0, record(row).patient);
  showAmounts(row);
  lockPayment(row);
}

void BalanceListModel::lockPayments(bool locked) {
  paymentsLocked_ = locked;
  for (int row = 1; row <= recordCount(); ++row) lockPayment(row);
}

void BalanceListModel::lockPayment(int row) {
  // Rows count from 1 here but from 0 in the cell lock, so row 1 locks at 0.
  setCellLocked(row - 1, columnIndex(BalanceListColumn::Paid), paymentsLocked_);
}

// Empty cells for what the patient's rows do not give.
void BalanceListModel::showAmounts(int row) {
  const ShownBalance& amounts = record(row).shown;
  const auto showAmount = [&](BalanceListColumn column, const std::optional<Money>& amount) {
    show(row, column, amount ? amount->toPlainText() : QString());
  };
  showAmount(BalanceListColumn::PreviousBalance, amounts.previousBalance);
  showAmount(BalanceListColumn::Billed, amounts.billed);
  showAmount(BalanceListColumn::Paid, amounts.paid);
}

void BalanceListModel::showMonthBalance(int row, const MonthBalance& balance) {
  ShownBalance& shown = record(row).shown;
  shown.previousBalance = balance.previousBalance;
  shown.billed = balance.billed;
  shown.paid = balance.paid;
  showAmounts(row);
}

void BalanceListModel::showPaid(int row, const std::optional<Money>& paid) {
  // An empty value replaces the former payment and blanks its cell.
  record(row).shown.paid = paid;
  showAmounts(row);
}

bool BalanceListModel::isZeroRow(int row) const {
  for (BalanceListColumn column : {BalanceListColumn::PreviousBalance, BalanceListColumn::Billed,
                                   BalanceListColumn::Paid, BalanceListColumn::Balance}) {
    // A zero balance alone is not enough: 500 carried over and 500 paid leave 0, yet the row is
    // not a zero row. An empty amount counts as zero.
    if (!amount(row, column).value_or(Money()).isZero()) return false;
  }
  return true;
}
