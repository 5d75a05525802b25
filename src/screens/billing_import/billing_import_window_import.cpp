// The import command: the question, the check that the list is still the
// searched month's, and the import of the ticked rows run off the window's
// thread with its progress and Cancel.

#include <QLineEdit>
#include <memory>

#include "db/database.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/billing_import/billed_amount_list.h"
#include "screens/billing_import/billing_import_window.h"
#include "ledger/billing_import/billed_amount_import.h"
#include "ledger/closing/ledger_close.h"
#include "screens/common/background_work.h"

namespace {

const QString kProgressCaption = "取込中";
const QString kProgressLabel = "請求情報を取り込んでいます。";

}  // namespace

int BillingImportWindow::ImportRows() {
  if (!listShowsFieldMonth() || refusesClosedMonth()) return 0;
  bool anyTicked = false;
  for (int row = 1; row <= model_->recordCount() && !anyTicked; ++row)
    anyTicked = model_->isTicked(row);
  const QString question = anyTicked ? "選択中の行を取り込みますか？"
                                     : "行が選択されていません。すべての行を取り込みますか？";
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes)
    return 0;
  if (!anyTicked) {
    for (int row = 1; row <= model_->recordCount(); ++row) model_->setTicked(row, true);
  }
  const int result = ImportSelectedRows();
  if (result > 0) imported_ = true;
  return result;
}

// The list holds the claims of the month that was searched; the rows are
// stored under that month.  When the field shows another month (an arrow
// pressed, a text that is not a date), importing would book one month's
// claims under another.
bool BillingImportWindow::listShowsFieldMonth() {
  const std::optional<QDate> fieldDate = ParseDateText(monthField()->text());
  const bool same = searchedMonth_ && fieldDate &&
                    MonthStart(*fieldDate) == *searchedMonth_;
  if (same) return true;
  const QString listed =
      searchedMonth_ ? "一覧は" + EraMonthText(*searchedMonth_) + "の請求額です。"
                     : QString("一覧は検索されていません。");
  ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
              "請求年月が一覧の月と違います。\r\n" + listed +
                  "取り込む月で検索し直してください。",
              this);
  return false;
}

// A closed month takes no import: it is said before anything is asked, and
// nothing is written.  True when the month is closed or its state could not
// be read.
bool BillingImportWindow::refusesClosedMonth() {
  try {
    if (!IsMonthClosed(*OpenWorkDatabase(), *searchedMonth_)) return false;
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, ClosedMonthNotice(*searchedMonth_), this);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "締めの状態を読み込めませんでした。\r\n" + FailureReason(error), this);
  }
  return true;
}

// The ticked rows' claims are taken first; the import runs on the work's own
// connection.  The bar counts the rows imported; the first pass deletes a
// hundred rows per statement and is short beside the second.  A Cancel is
// taken after every row and once more before the commit, so a cancelled
// import leaves nothing behind.  The ticks change only after the import has
// committed.
int BillingImportWindow::ImportSelectedRows() {
  QList<int> tickedRows;
  QList<ImportRowValues> rows;
  for (int row = 1; row <= model_->recordCount(); ++row) {
    if (!model_->isTicked(row)) continue;
    tickedRows << row;
    rows << ImportValuesOf(model_->record(row));
  }

  QString reason;
  try {
    const QDate billingMonth = *searchedMonth_;
    int imported = 0;
    RunInBackground(
        this, kProgressCaption,
        [&](Progress& progress) {
          progress.setText(kProgressLabel);
          progress.setTotal(static_cast<int>(rows.size()));
          std::unique_ptr<Db> db = OpenWorkDatabase();
          imported = ImportBilledAmounts(*db, billingMonth, rows, progress);
        },
        progressDelayMs_);
    for (int row : std::as_const(tickedRows)) model_->setTicked(row, false);
    return imported;
  } catch (const WorkCancelled&) {
    return 0;
  } catch (const DbError& error) {
    if (error.isLockConflict() || error.isClosedMonth()) reason = "\r\n" + FailureReason(error);
  } catch (const InputError& error) {
    // The month was closed on another desk after 取込 was pressed.
    reason = "\r\n" + FailureReason(error);
  } catch (const std::exception&) {
  }
  ShowMessage(MsgIcon::Error, MsgButtons::Ok, "更新中にエラーが発生しました。" + reason, this);
  return -1;
}
