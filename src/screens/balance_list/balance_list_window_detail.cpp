// The billing detail editor opened from a billed amount of the list, and the
// patient's row showing the balances the editor's save stored.

#include "db/database.h"
#include "grid/list_grid.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_model.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/billing_detail/billing_detail_editor.h"

// A double-click on a cell, or F2 on it: only the billed amount opens anything
// (and a closed month's payment says why it takes no typing).
// The list has no provider column, so the editor shows every provider's rows.
void BalanceListWindow::onCellPicked(int col, int row) {
  onPaymentRefused(col);
  if (col != BalanceListModel::gridColumn(BalanceListColumn::Billed)) return;
  const std::optional<std::int32_t> patientId = patientIdOfRow(row);
  if (!patientId) return;

  BillingDetailEditor editor(this);
  editor.LoadDetails(*patientId, QString(), ListMonth());
  // The editor stored the month's balances with its rows, in one transaction.
  if (editor.EditDetails() && editor.savedBalance()) ShowMonthBalance(row, *editor.savedBalance());
}
