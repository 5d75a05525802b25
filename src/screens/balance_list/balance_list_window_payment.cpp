// Payment entry on the balance list: the amount typed into a row's 入金額
// becomes the patient's one payment for the list's month, and the month's
// balance row and every later month of the patient follow.

#include <QComboBox>

#include "grid/list_grid.h"
#include "ledger/balances/balance.h"
#include "ledger/payments/month_payment.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_model.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/common/day_field.h"
#include "db/database.h"

std::optional<std::int32_t> BalanceListWindow::patientIdOfRow(int row) const {
  if (row < 1 || row > model_->recordCount()) return std::nullopt;
  return model_->record(row).patient.id;
}

void BalanceListWindow::onEditModeChanged(int /*col*/, int row, int mode, bool changed) {
  if (mode == 1) {
    paymentBeforeEdit_ = model_->amount(row, BalanceListColumn::Paid);
    return;
  }
  if (mode != 0 || !changed) return;
  StorePayment(row);
}

// The payment and the balances it changes are stored together or not at all,
// dated with 入金日.  While another workstation holds the same rows the save
// waits a few seconds under the wait pointer, then gives up.
void BalanceListWindow::StorePayment(int row) {
  const Money amount = model_->amount(row, BalanceListColumn::Paid).value_or(Money());
  const std::optional<QDate> paidOn = paymentDay_->day();
  if (!paidOn) {
    // The cell goes back to what is stored, and the amount typed is named so
    // that it can be typed again once the day is right.
    const QString unread = ShowStoredPayment(row);
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                paymentDay_->problem() + "\r\n入金額 " + amount.toPlainText() + " (利用者コード " +
                    model_->record(row).patient.code + ") は保存していません。" + unread,
                this);
    return;
  }
  try {
    BusyCursor busy;
    const auto means = static_cast<PaymentMeans>(paymentMeansBox_->currentData().toInt());
    const MonthBalance stored =
        EnterTypedPayment(model_->record(row).patient.id, listMonth_, amount, *paidOn, means);
    // Shown once committed, so that a failed commit leaves no amount on the
    // screen that the database does not hold.
    ShowMonthBalance(row, stored);
  } catch (const LedgerError& error) {
    const QString unread = ShowStoredPayment(row);
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "入金額を保存できませんでした。\r\n" + FailureReason(error) + unread, this);
    // Another desk closed the month since the list was loaded.
    const auto* refusal = dynamic_cast<const DbError*>(&error);
    if (refusal && refusal->isClosedMonth()) {
      showMonthClosed(true);
      UpdateCaption(listMonth_, 0, "");
    }
  }
}

// After a failed save the cell shows what the database holds for the month,
// or, when even that cannot be read, what it showed before the edit; then
// the returned line says so, and why, for the message of the failed save.
QString BalanceListWindow::ShowStoredPayment(int row) {
  std::optional<Money> stored = paymentBeforeEdit_;
  QString unread;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    stored = MonthPaidSum(*db, model_->record(row).patient.id, listMonth_);
  } catch (const LedgerError& error) {
    unread = "\r\n保存されている入金額を読み込めなかったため、入力前の金額を表示しています: " +
             FailureReason(error);
  }
  model_->showPaid(row, stored);
  return unread;
}

// The row shows what was stored: the previous balance as read in the write,
// which another workstation may have changed since the list was loaded.
void BalanceListWindow::ShowMonthBalance(int row, const MonthBalance& balance) {
  model_->showMonthBalance(row, balance);
}
