// The debit import's preview: the file read, its records matched to
// patients with the month's ledger, the ticks and the totals.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <memory>

#include "db/database.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/bank_holidays.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/debit_import/debit_import_window.h"
#include "screens/debit_import/debit_preview_list.h"

// model_ is a bare pointer to a model that the list owns, so it is valid only as long as list_ is.
// createControls has to run first, since it creates list_.
void DebitImportWindow::setupListColumns() {
  model_ = new DebitPreviewListModel;
  list_->setListModel(model_);
  list_->setColumns(DebitPreviewListModel::columns());
}

// Empties all that came from the file and leaves the month, which does not come from it. Clearing
// a field from code does not emit editingFinished, so no warning or new reading starts halfway.
void DebitImportWindow::clearFile() {
  file_.reset();
  resultFileField()->clear();
  consignorField()->clear();
  debitDateField()->clear();
  list_->setMaxRows(0);
  updateTotals();
}

// The file is parsed into a local value first. A file that cannot be opened leaves the current
// list alone, while one that is refused clears it. The result is true even if the ledger cannot be
// read afterwards, because the file itself was accepted and refreshPreviewOn reports the rest.
bool DebitImportWindow::OpenResultFile(const QString& path) {
  QFile input(path);
  if (!input.open(QIODevice::ReadOnly)) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "ファイルを開けませんでした。\r\nファイル: " + path + "\r\n理由: " + input.errorString(),
                this);
    return false;
  }
  std::optional<DebitResultFile> read;
  try {
    read = ReadDebitResultFile(input.readAll());
  } catch (const DebitFileError& error) {
    // The list of another file must not stay, looking like this one's.
    clearFile();
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "口座振替の結果ファイルとして読めません。何も取り込んでいません。\r\n" +
                    error.message() + "\r\nファイル: " + path,
                this);
    return false;
  }
  // This has to come before file_ is set, or it would throw away the file just read.
  clearFile();
  file_ = std::move(read);
  resultFileField()->setText(path);
  consignorField()->setText(file_->header.consignorName);
  // The year of the file's debit date: that of the request logged with the
  // date, else the one nearest the month on the screen.
  // The connection then reads the preview too.
  const std::optional<QDate> month = fieldMonth();
  std::optional<QDate> debitDate;
  std::unique_ptr<Db> db;
  try {
    db = OpenWorkDatabase();
    // The header gives a month and a day but no year, so a reference date is passed along: the
    // month on the screen, or today when that text is no date.
    debitDate = ResultDebitDate(*db, file_->header.debitMonth, file_->header.debitDay,
                                month.value_or(QDate::currentDate()));
  } catch (const DbError&) {
    db.reset();  // the preview says why it cannot read
    debitDate = NearestDebitDate(file_->header.debitMonth, file_->header.debitDay,
                                 month.value_or(QDate::currentDate()));
  }
  // Without a date the field stays empty, and refreshPreviewOn then warns and shows no rows.
  debitDateField()->setText(debitDate ? debitDate->toString("yyyy/MM/dd") : QString());
  // After a failed lookup db is null, so this call tries a connection of its own and shows the
  // reason if that fails too.
  refreshPreviewOn(db.get());
  return true;
}

// The date is cut to the first of its month so that comparisons with previewMonth_ ignore the day:
// 17 May and 1 May both give 1 May.
std::optional<QDate> DebitImportWindow::fieldMonth() const {
  const std::optional<QDate> date = ParseDateText(monthField()->text());
  if (!date) return std::nullopt;
  return MonthStart(*date);
}

std::optional<QDate> DebitImportWindow::fieldDebitDate() const {
  return ParseDateText(debitDateField()->text());
}

// A text that is no date stays as typed, and the rows of the earlier date stay too;
// ImportTickedRows checks the field again before it stores anything. A valid date is written back
// in one form, and the ledger is read only if the date differs from the preview's.
void DebitImportWindow::onDebitDateEdited() {
  if (!file_) return;
  const std::optional<QDate> date = fieldDebitDate();
  if (!date) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, "引落日を正しく入力してください", this);
    return;
  }
  debitDateField()->setText(date->toString("yyyy/MM/dd"));
  if (*date != previewDebitDate_) RefreshPreview();
}

void DebitImportWindow::onMonthMaybeChanged() {
  const std::optional<QDate> month = fieldMonth();
  // editingFinished can come twice for one entry, on Enter and again on leaving the field.
  // Comparing with the month last read avoids a second reading, which would also drop the user's
  // ticks.
  if (file_ && month && *month != previewMonth_) RefreshPreview();
}

void DebitImportWindow::RefreshPreview() { refreshPreviewOn(nullptr); }

// Matches the file's records against the ledger for the month and date in the fields. A connection
// passed in is only borrowed; with nullptr one is opened here and closed after the reading.
void DebitImportWindow::refreshPreviewOn(Db* open) {
  if (!file_) return;
  const std::optional<QDate> month = fieldMonth();
  const std::optional<QDate> debitDate = fieldDebitDate();
  if (!month || !debitDate) {
    // Without both, neither the payments nor the debits already stored can
    // be looked up.
    list_->setMaxRows(0);
    updateTotals();
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                !month ? "請求年月を正しく入力してください" : "引落日を正しく入力してください", this);
    return;
  }
  std::optional<QString> failure;
  QList<DebitPreviewRow> preview;
  {
    // The block ends the busy cursor before a message box can open below.
    BusyCursor busy;
    try {
      std::unique_ptr<Db> opened;
      if (!open) opened = OpenWorkDatabase();
      Db& db = open ? *open : *opened;
      const DebitLedgerSnapshot snapshot =
          DebitLedgerSnapshot::Read(db, *month, *debitDate, DebitCustomerNumberRule());
      preview = BuildDebitPreview(file_->records, snapshot);
      // These are set only once the reading and the matching have succeeded. If reading a newly
      // entered month fails, previewMonth_ keeps the old one, so the next finished edit tries
      // again.
      previewMonth_ = *month;
      previewDebitDate_ = *debitDate;
    } catch (const DbError& error) {
      failure = error.description();
    }
  }
  // This runs after a failure too: the preview is then empty, so no rows of an earlier month
  // remain in the list.
  showPreview(preview);
  if (failure)
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "利用者と入金の情報を読み込めませんでした。\r\n" + *failure, this);
}

void DebitImportWindow::showPreview(const QList<DebitPreviewRow>& rows) {
  {
    // Redrawing stays off only for this block, while the records are replaced.
    RedrawOff redrawOff(*list_);
    model_->setRecords(DebitPreviewListModel::linesOf(rows));
  }
  updateTotals();
}

// The tick is already in the model when this runs, so refusing a row means taking the tick back.
// An Import row needs no question and keeps its tick.
void DebitImportWindow::onTickChanged(int col, int row, int mode, bool changed) {
  if (mode != 0 || !changed || col != DebitPreviewListModel::gridColumn(DebitPreviewColumn::Tick)) return;
  if (row < 1 || row > model_->recordCount()) return;
  DebitPreviewLine& line = model_->record(row);
  const DebitPreviewRow& previewRow = line.preview;
  const auto untick = [&] { model_->setTicked(row, false); };

  if (!model_->isTicked(row)) {
    // Dropping the answer makes the next tick on this row ask again.
    line.adding.reset();
  } else if (previewRow.action == DebitAction::AlreadyPaid) {
    // A missing payment counts as zero. With 3,000 paid and 5,000 debited, the question offers
    // 5,000 for replacing and 8,000 for adding.
    const Money paid = previewRow.patient->paid.value_or(Money());
    const Money debited = previewRow.record.amount;
    const MsgAnswer answer = ShowMessage(
        MsgIcon::Question, MsgButtons::YesNoCancel,
        "この利用者には" + EraMonthText(previewMonth_) + "分の入金 " + YenText(paid) +
            " が登録されています。\r\n"
            "はい: 引落金額で置き換える（入金額 " + YenText(debited) + "）\r\n"
            "いいえ: 引落金額を加算する（入金額 " + YenText(paid + debited) + "）\r\n"
            "キャンセル: 取り込まない",
        this);
    // The answer is kept in the row until ImportTickedRows copies it into the plan.
    if (answer == MsgAnswer::Yes) line.adding = false;
    else if (answer == MsgAnswer::No) line.adding = true;
    else untick();
  } else if (previewRow.action != DebitAction::Import) {
    // The tick goes before the message opens, so the list behind it already shows the row as
    // refused.
    untick();
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                DebitActionText(previewRow.action) + "の行は取り込めません。", this);
  }
  model_->showAction(row);
  updateTotals();
}

// Counts all rows afresh each time, so it needs no knowledge of what changed. A ticked row counts
// twice, once under its action and once in the sum of rows to import.
void DebitImportWindow::updateTotals() {
  struct Sum {
    int count = 0;
    Money amount;
  };
  QMap<DebitAction, Sum> byAction;
  Sum ticked;
  for (int row = 1; row <= model_->recordCount(); ++row) {
    const DebitPreviewRow& preview = model_->record(row).preview;
    Sum& sum = byAction[preview.action];
    ++sum.count;
    sum.amount += preview.record.amount;
    if (model_->isTicked(row)) {
      ++ticked.count;
      ticked.amount += preview.record.amount;
    }
  }
  QStringList parts;
  for (DebitAction action : {DebitAction::Import, DebitAction::AlreadyPaid,
                             DebitAction::AlreadyImported, DebitAction::NotDebited,
                             DebitAction::NoPatient}) {
    // An action without rows gives an empty Sum and is shown with zero instead of being left out.
    // The loop's list fixes the order, and an action missing from it would not be shown.
    const Sum sum = byAction.value(action);
    parts << QString("%1 %2件 %3").arg(DebitActionText(action)).arg(sum.count).arg(YenText(sum.amount));
  }
  totalsLabel_->setText(parts.join("　") + "　／　取込する行 " + QString::number(ticked.count) +
                      "件 " + YenText(ticked.amount));
}
