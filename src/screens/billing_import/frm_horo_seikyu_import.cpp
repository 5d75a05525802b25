// The import of the ticked rows into the ledger: the question, the two
// passes in one transaction, the ticks, and the progress of a long import.

#include <QHash>
#include <QLineEdit>
#include <QProgressDialog>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "ledger/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/billing_import/frm_horo_seikyu.h"
#include "screens/billing_import/seikyu_import.h"

namespace {

// The user pressed Cancel on the progress dialog.
struct ImportCancelled {};

const QString kProgressLabel = "請求情報を取り込んでいます。";

// Rows done out of rows ticked; the dialog appears only when the import
// takes longer than the delay.  Its steps count both passes over the rows.
class ImportProgress {
 public:
  ImportProgress(QWidget* parent, int tickedRows, int delayMs)
      : dialog_(kProgressLabel, "キャンセル", 0, std::max(1, 2 * tickedRows), parent),
        tickedRows_(tickedRows) {
    dialog_.setWindowTitle("請求額確認・取込");
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(delayMs);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setValue(0);
  }

  // Back to the start for a second run of the import.
  void restart() {
    steps_ = imported_ = percent_ = 0;
    dialog_.setLabelText(kProgressLabel);
    dialog_.setValue(0);
  }

  void rowPrepared() { advance(); }
  void rowImported(int imported) {
    imported_ = imported;
    advance();
  }

 private:
  // The dialog is brought up to date (and given the chance to take a Cancel)
  // at every whole percent, not after every row.
  void advance() {
    ++steps_;
    const int percent = steps_ * 100 / dialog_.maximum();
    if (percent == percent_) return;
    percent_ = percent;
    if (imported_ > 0)
      dialog_.setLabelText(kProgressLabel + QString("(%1 / %2 件)")
                               .arg(imported_)
                               .arg(tickedRows_));
    dialog_.setValue(steps_);
    if (dialog_.wasCanceled()) throw ImportCancelled();
  }

  QProgressDialog dialog_;
  int tickedRows_;
  int steps_ = 0;
  int imported_ = 0;
  int percent_ = 0;
};

}  // namespace

bool FrmHoroSeikyu::isTicked(int row) const {
  return fpsList_->cellText(fpsList_->colFromId("CHECK"), row) == "1";
}

int FrmHoroSeikyu::ImportSeikyu() {
  const int checkCol = fpsList_->colFromId("CHECK");
  bool anyTicked = false;
  for (int row = 1; row <= fpsList_->maxRows() && !anyTicked; ++row)
    anyTicked = fpsList_->cellText(checkCol, row) == "1";
  const QString question = anyTicked ? "選択中の行を取り込みますか？"
                                     : "行が選択されていません。すべての行を取り込みますか？";
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes)
    return 0;
  if (!anyTicked) {
    for (int row = 1; row <= fpsList_->maxRows(); ++row)
      fpsList_->setCellValue(checkCol, row, "1");
  }
  int result = 0;
  {
    BusyCursor busy;
    result = ImportSelectedRows();
  }
  if (result > 0) imported_ = true;
  return result;
}

// Every deletion comes before any insertion: a deletion removes the rows of
// every provider of the patient and service month, so two ticked rows that
// differ only in provider both keep their amounts.  The import is one write:
// when another workstation has meanwhile stored a seikyu id that it takes, it
// runs once more in a new transaction, from the ticks as they were.
int FrmHoroSeikyu::ImportSelectedRows() {
  const int checkCol = fpsList_->colFromId("CHECK");
  QList<int> tickedRows;
  for (int row = 1; row <= fpsList_->maxRows(); ++row)
    if (isTicked(row)) tickedRows << row;
  // After a rollback nothing of the import is stored, so no row may look
  // imported.
  const auto restoreTicks = [&] {
    for (int row : std::as_const(tickedRows)) fpsList_->setCellValue(checkCol, row, "1");
  };

  QString reason;
  try {
    ImportProgress progress(this, tickedRows.size(), progressDelayMs_);
    const QDate billingMonth = ToMonthStart(Text1(3)->text());
    std::unique_ptr<Db> db = OpenWorkDatabase();
    int imported = 0;
    RunWrite(*db, [&](Db& db) {
      restoreTicks();
      progress.restart();
      imported = 0;
      SeikyuImportWriter writer(db, billingMonth);
      QHash<QString, QDate> serviceMonths;
      for (int row : std::as_const(tickedRows)) {
        writer.DeleteImportedSeikyu(readImportRow(row, serviceMonths));
        progress.rowPrepared();
      }
      writer.FinishDeletions();
      for (int row : std::as_const(tickedRows)) {
        writer.ImportRow(readImportRow(row, serviceMonths));
        ++imported;
        fpsList_->setCellValue(checkCol, row, "0");
        progress.rowImported(imported);
      }
      writer.CarryForward();
    });
    return imported;
  } catch (const ImportCancelled&) {
    restoreTicks();
    return 0;
  } catch (const DbError& error) {
    if (error.isLockConflict()) reason = "\r\n" + FailureReason(error);
  } catch (const std::exception&) {
  }
  restoreTicks();
  ShowMessage(MsgIcon::Error, MsgButtons::Ok, "更新中にエラーが発生しました。" + reason, this);
  return -1;
}

ImportRowValues FrmHoroSeikyu::readImportRow(int row,
                                             QHash<QString, QDate>& serviceMonths) const {
  const ListGrid& grid = *fpsList_;
  ImportRowValues values;
  bool isNumber = false;
  values.patientId = GetCellTextByID(grid, "PAT_ID", row).toInt(&isNumber);
  if (!isNumber) throw std::runtime_error("PAT_ID is not a number");
  // The list holds few distinct service months; each is read once.
  const QString serviceText = GetCellTextByID(grid, "TARGETDATE", row);
  QDate& serviceMonth = serviceMonths[serviceText];
  if (!serviceMonth.isValid()) {
    const std::optional<QDate> serviceDate = ParseDateText(serviceText);
    if (!serviceDate) throw std::runtime_error("TARGETDATE names no month");
    serviceMonth = QDate(serviceDate->year(), serviceDate->month(), 1);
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
