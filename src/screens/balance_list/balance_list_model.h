#pragma once
// The balance list's rows: one listed patient each, with what the list shows
// of the patient's month.  The amounts follow the patient columns.

#include <optional>

#include "grid/row_list_model.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/latest_balances.h"
#include "ledger/patients/patients.h"
#include "screens/common/patient_text.h"

enum class BalanceListColumn {
  PreviousBalance = kPatientColumnCount,
  Billed,
  Paid,   // takes typing: the month's payment
  Balance,
};

struct BalanceListRecord {
  PatientRecord patient;
  ShownBalance shown;   // empty amounts when the patient's row could not be read
};

class BalanceListModel : public RowListModel<BalanceListRecord, BalanceListColumn> {
 public:
  using RowListModel::RowListModel;

  static QList<ColumnSpec> columns();

  // The row shows the month's balance row as a write stored it.
  void showMonthBalance(int row, const MonthBalance& balance);
  // The row's payment cell shows the amount (empty for nothing).
  void showPaid(int row, const std::optional<Money>& paid);
  // Every amount of the row, the balance included, is empty or zero.
  bool isZeroRow(int row) const;
  // A closed month's payments take no typing: every row's payment cell is
  // locked, the rows shown later too.
  void lockPayments(bool locked);

 protected:
  void showRecord(int row) override;

 private:
  void showAmounts(int row);
  void lockPayment(int row);

  bool paymentsLocked_ = false;
};
