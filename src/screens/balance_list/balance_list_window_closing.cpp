// A closed month on the balance list: its payments take no typing and the
// window says why; 締め closes and reopens months.

#include <QLabel>

#include "db/database.h"
#include "grid/list_grid.h"
#include "ledger/closing/ledger_close.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_model.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/closing/closing_dialog.h"
#include "screens/common/load_error.h"

void BalanceListWindow::showMonthClosed(bool closed) {
  listMonthClosed_ = closed;
  model_->lockPayments(closed);
  closedNotice_->setText(closed ? ClosedMonthNotice(listMonth_) : QString());
}

// Typing, F2 or a double-click on a locked payment cell of a closed month.
void BalanceListWindow::onPaymentRefused(int col) {
  if (!listMonthClosed_ || col != BalanceListModel::gridColumn(BalanceListColumn::Paid)) return;
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, ClosedMonthNotice(listMonth_), this);
}

// The list's rows stay as they are: closing changes no amount, only whether
// the month's payments take typing.
void BalanceListWindow::OpenClosing() {
  if (!list_->commitOpenEditor()) return;
  const QDate month = listMonth_.isValid() ? listMonth_ : ToMonthStart(monthField()->text());
  if (!EditClosing(this, month) || !listMonth_.isValid()) return;
  try {
    showMonthClosed(IsMonthClosed(*OpenWorkDatabase(), listMonth_));
    UpdateCaption(listMonth_, 0, "");
  } catch (const std::exception& error) {
    const LoadError failure = LoadErrorOf(error);
    UpdateCaption(listMonth_, failure.number, failure.description);
  }
}
