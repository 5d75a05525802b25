// The import command: the question, the check that the list is still the
// searched month's, and the import of the ticked rows run off the window's
// thread with its progress and Cancel.

#include <QHash>
#include <QLineEdit>
#include <memory>
#include <stdexcept>

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/billing_import/billing_import_window.h"
#include "ledger/billing_import/seikyu_import.h"
#include "screens/common/background_work.h"

namespace {

const QString kProgressCaption = "取込中";
const QString kProgressLabel = "請求情報を取り込んでいます。";

}  // namespace

bool BillingImportWindow::isTicked(int row) const {
  return list_->cellText(list_->colFromId("CHECK"), row) == "1";
}

int BillingImportWindow::ImportRows() {
  if (!listShowsFieldMonth()) return 0;
  const int checkCol = list_->colFromId("CHECK");
  bool anyTicked = false;
  for (int row = 1; row <= list_->maxRows() && !anyTicked; ++row)
    anyTicked = list_->cellText(checkCol, row) == "1";
  const QString question = anyTicked ? "選択中の行を取り込みますか？"
                                     : "行が選択されていません。すべての行を取り込みますか？";
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes)
    return 0;
  if (!anyTicked) {
    for (int row = 1; row <= list_->maxRows(); ++row)
      list_->setCellValue(checkCol, row, "1");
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

// The rows are read from the list first; the import runs on the work's own
// connection.  The bar counts the rows imported; the first pass deletes a
// hundred rows per statement and is short beside the second.  A Cancel is
// taken after every row and once more before the commit, so a cancelled
// import leaves nothing behind.  The ticks change only after the import has
// committed.
int BillingImportWindow::ImportSelectedRows() {
  const int checkCol = list_->colFromId("CHECK");
  QList<int> tickedRows;
  for (int row = 1; row <= list_->maxRows(); ++row)
    if (isTicked(row)) tickedRows << row;

  QString reason;
  try {
    QList<ImportRowValues> rows;
    QHash<QString, QDate> serviceMonths;
    for (int row : std::as_const(tickedRows)) rows << readImportRow(row, serviceMonths);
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
    for (int row : std::as_const(tickedRows)) list_->setCellValue(checkCol, row, "0");
    return imported;
  } catch (const WorkCancelled&) {
    return 0;
  } catch (const DbError& error) {
    if (error.isLockConflict()) reason = "\r\n" + FailureReason(error);
  } catch (const std::exception&) {
  }
  ShowMessage(MsgIcon::Error, MsgButtons::Ok, "更新中にエラーが発生しました。" + reason, this);
  return -1;
}

ImportRowValues BillingImportWindow::readImportRow(int row,
                                             QHash<QString, QDate>& serviceMonths) const {
  const ListGrid& grid = *list_;
  ImportRowValues values;
  bool isNumber = false;
  values.patientId = GetCellTextByID(grid, "patientId", row).toInt(&isNumber);
  if (!isNumber) throw std::runtime_error("PAT_ID is not a number");
  // The list holds few distinct service months; each is read once.
  const QString serviceText = GetCellTextByID(grid, "TARGETDATE", row);
  QDate& serviceMonth = serviceMonths[serviceText];
  if (!serviceMonth.isValid()) {
    const std::optional<QDate> serviceDate = ParseDateText(serviceText);
    if (!serviceDate) throw std::runtime_error("TARGETDATE names no month");
    serviceMonth = MonthStart(*serviceDate);
  }
  values.serviceMonth = serviceMonth;
  // An empty cell is stored as the empty text, as the ledger holds no NULLs.
  values.providerId = GetCellTextByID(grid, "PVD_ID", row);
  if (values.providerId.isNull()) values.providerId = QString("");
  // An amount cell whose text is not a number counts as 0.
  values.careAmount = CellMoney(grid, "SEIKYU", row).value_or(Money());
  values.selfPay = CellMoney(grid, "JIHI", row).value_or(Money());
  return values;
}
