// The debit import's write: the ticked rows stored as the month's payments
// in one transaction, or nothing at all.

#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <memory>

#include "db/database.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/common/background_work.h"
#include "ledger/debit_import/debit_store.h"
#include "screens/debit_import/debit_import_window.h"
#include "screens/debit_import/debit_preview_list.h"

// Rows count from 1, as the grid's do, and come out in list order.
QList<int> DebitImportWindow::tickedRows() const {
  QList<int> rows;
  for (int row = 1; row <= model_->recordCount(); ++row)
    if (model_->isTicked(row)) rows << row;
  return rows;
}

// The checks run from cheap to final: ticks, month and date, whether the list still matches them,
// then the user's yes. Until that answer nothing is written. The plan is then filled from the rows
// on the screen and handed to the background work.
int DebitImportWindow::ImportTickedRows() {
  const QList<int> ticked = tickedRows();
  if (ticked.isEmpty()) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "取り込む行がありません。", this);
    return 0;
  }
  const std::optional<QDate> month = fieldMonth();
  const std::optional<QDate> debitDate = fieldDebitDate();
  if (!month || !debitDate) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                !month ? "請求年月を正しく入力してください" : "引落日を正しく入力してください", this);
    return 0;
  }
  // The list shows the ledger of the month and date it was read for.
  if (*month != previewMonth_ || *debitDate != previewDebitDate_) {
    // The ticks were set against another month or date, so they are not carried over; the user has
    // to tick and start again.
    RefreshPreview();
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                "請求年月または引落日が変わったので、一覧を読み直しました。確かめてから取り込んでください。",
                this);
    return 0;
  }

  DebitImportPlan plan;
  plan.billingMonth = *month;
  plan.debitDate = *debitDate;
  plan.rule = DebitCustomerNumberRule();
  // All records of the file go along, ticked or not; the ticked rows are listed apart, each with
  // its recordIndex. file_ holds a value here, because rows are shown only for a file that was
  // read.
  plan.records = file_->records;
  plan.fileName = QFileInfo(resultFileField()->text()).fileName();
  Money total;
  for (int row : ticked) {
    const DebitPreviewLine& line = model_->record(row);
    const DebitPreviewRow& shown = line.preview;
    // This relies on a ticked row having a patient; onTickChanged lets a tick stand only for
    // Import and AlreadyPaid. A row without an adding answer goes in as false.
    plan.ticked << DebitImportPlan::Row{line.recordIndex, shown.action, shown.patient->patientId,
                                        line.adding.value_or(false)};
    total += shown.record.amount;
  }
  const QString question = QString("%1件（合計 %2）を%3分の入金として取り込みますか？")
                               .arg(ticked.size())
                               .arg(YenText(total))
                               .arg(EraMonthText(*month));
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes) return 0;

  // The plan is captured by reference, so it must outlive the work: RunInBackground may return
  // only after the work has ended. Failures of the work arrive here as exceptions.
  try {
    // The work reads nothing from the screen: the plan holds what it needs.
    RunInBackground(this, windowTitle(), [&plan](Progress& progress) {
      progress.setText("入金を取り込んでいます。");
      progress.setTotal(static_cast<int>(plan.ticked.size()));
      std::unique_ptr<Db> db = OpenWorkDatabase();
      ImportDebitPayments(*db, plan, progress);
    });
  } catch (const WorkCancelled&) {
    // A cancelled work counts as declined, so it gives 0 and no message.
    return 0;
  } catch (const DebitPreviewOutdated&) {
    RefreshPreview();
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                "一覧を表示した後に、他の端末で入金が変わった利用者があります。何も取り込んでいません。\r\n"
                "一覧を読み直しましたので、確かめてからもう一度取り込んでください。",
                this);
    return -1;
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "入金を取り込めませんでした。何も取り込んでいません。\r\n" + FailureReason(error), this);
    return -1;
  } catch (const std::exception& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "入金を取り込めませんでした。何も取り込んでいません。\r\n" + QString::fromStdString(error.what()),
                this);
    return -1;
  }
  // ImportDebitResults returns this flag when the window closes. A later failed or declined import
  // in the same showing does not reset it.
  imported_ = true;
  ShowMessage(MsgIcon::Information, MsgButtons::Ok,
              QString("%1件の入金を取り込みました（合計 %2）。").arg(ticked.size()).arg(YenText(total)),
              this);
  // This replaces the rows on the screen. The count returned below comes from the list of ticks
  // taken at the start, so it still tells what was stored.
  RefreshPreview();
  return static_cast<int>(ticked.size());
}
