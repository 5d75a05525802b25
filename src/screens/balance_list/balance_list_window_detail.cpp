// The billing detail editor opened from a billed amount of the list, and the
// patient's row showing the balances the editor's save stored.

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/billing_detail/billing_detail_editor.h"

// A double-click on a cell, or F2 on it: only the billed amount opens anything.
void BalanceListWindow::onCellPicked(int col, int row) {
  list_->setCol(col);
  const QString columnId = list_->colId().toUpper();
  if (row <= 0) return;
  const std::int32_t patientId = GetCellTextByID(*list_, "patientId", row).toInt();
  const QString providerId = GetCellTextByID(*list_, "PVD_ID", row);
  const QDate month = ListMonth();
  if (columnId != "SEIKYU") return;

  BillingDetailEditor editor(this);
  editor.LoadDetails(patientId, providerId, month);
  // The editor stored the month's balances with its rows, in one transaction.
  if (editor.EditDetails() && editor.savedBalance()) ShowMonthBalance(row, *editor.savedBalance());
}
