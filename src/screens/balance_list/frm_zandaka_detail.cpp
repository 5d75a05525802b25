// The billing detail editor opened from a billed amount of the list, and the
// patient's row recomputed after the editor saved.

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
  if (editor.EditMeisai()) RecomputeRowAfterDetailSave(row);
}

// The month's balance row and every later month follow the saved billed
// amounts, all or nothing, waiting a few seconds at most for rows another
// workstation holds.  When that fails the row keeps showing the stored
// balance, which the failed attempt left as it was.
void FrmZandaka::RecomputeRowAfterDetailSave(int row) {
  const QString billedShown = GetCellTextByID(*fpsList_, "SEIKYU", row);
  const QString paidShown = GetCellTextByID(*fpsList_, "NYUKIN", row);
  try {
    BusyCursor busy;
    RunWrite([&](Db& db) { UpdateRowBalance(db, row); });
  } catch (const DbError& error) {
    SetCellTextByID(*fpsList_, "SEIKYU", row, billedShown);
    SetCellTextByID(*fpsList_, "NYUKIN", row, paidShown);
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "請求明細は保存しましたが、残高を更新できませんでした。\r\n" +
                    FailureReason(error),
                this);
  }
}
