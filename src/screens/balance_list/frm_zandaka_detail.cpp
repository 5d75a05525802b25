// The billing detail editor opened from a billed amount of the list, and the
// patient's row showing the balances the editor's save stored.

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/balance_list/frm_zandaka.h"
#include "screens/billing_detail/frm_seikyu_meisai.h"

// A double-click on a cell, or F2 on it: only the billed amount opens anything.
void FrmZandaka::onCellPicked(int col, int row) {
  fpsList_->setCol(col);
  const QString columnId = fpsList_->colId().toUpper();
  if (row <= 0) return;
  const std::int32_t patientId = GetCellTextByID(*fpsList_, "PAT_ID", row).toInt();
  const QString providerId = GetCellTextByID(*fpsList_, "PVD_ID", row);
  const QDate month = ListMonth();
  if (columnId != "SEIKYU") return;

  FrmSeikyuMeisai editor(this);
  editor.LoadSeikyuMeisai(patientId, providerId, month);
  // The editor stored the month's balances with its rows, in one transaction.
  if (editor.EditMeisai() && editor.savedBalance()) ShowMonthBalance(row, *editor.savedBalance());
}
