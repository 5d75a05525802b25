// The debit import's preview: the file read, its records matched to
// patients with the month's ledger, the ticks and the totals.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <memory>

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/bank_holidays.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/common/patient_text.h"
#include "screens/debit_import/debit_import_window.h"

namespace {

// The file's amounts take ten digits.
constexpr Money kLargestDebit = Money::fromYen(9'999'999'999LL);

QString textOf(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

}  // namespace

void DebitImportWindow::setupListColumns() {
  ColumnSpec tick = TextColumn("CHECK", "取込", 4, false, false);
  tick.kind = CellKind::Check;
  ColumnSpec amount = MoneyColumn("KINGAKU", "引落金額");
  amount.limit = kLargestDebit;
  list_->setColumns({
      tick,
      TextColumn("ACTION", "処理", 14),
      TextColumn("RECORD_NO", "行", 4),
      TextColumn("CUSTOMER_NO", "顧客番号", 21),
      TextColumn("PAT_ID", "PAT_ID", 0, true),
      TextColumn("PAT_CD", "利用者コード", 8),
      TextColumn("PAT_NAME", "利用者氏名", 12.58),
      TextColumn("HOLDER", "預金者名", 15),
      amount,
      TextColumn("RESULT", "結果", 16),
      MoneyColumn("ZANDAKA", "当月残高"),
      MoneyColumn("NYUKIN", "入金済額"),
      TextColumn("REMARKS", "備考", 16),
  });
}

void DebitImportWindow::clearFile() {
  file_.reset();
  preview_.clear();
  addingChoice_.clear();
  resultFileField()->clear();
  consignorField()->clear();
  debitDateField()->clear();
  list_->setMaxRows(0);
  updateTotals();
}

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
    debitDate = ResultDebitDate(*db, file_->header.debitMonth, file_->header.debitDay,
                                month.value_or(QDate::currentDate()));
  } catch (const DbError&) {
    db.reset();  // the preview says why it cannot read
    debitDate = NearestDebitDate(file_->header.debitMonth, file_->header.debitDay,
                                 month.value_or(QDate::currentDate()));
  }
  debitDateField()->setText(debitDate ? debitDate->toString("yyyy/MM/dd") : QString());
  refreshPreviewOn(db.get());
  return true;
}

std::optional<QDate> DebitImportWindow::fieldMonth() const {
  const std::optional<QDate> date = ParseDateText(monthField()->text());
  if (!date) return std::nullopt;
  return MonthStart(*date);
}

std::optional<QDate> DebitImportWindow::fieldDebitDate() const {
  return ParseDateText(debitDateField()->text());
}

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
  if (file_ && month && *month != previewMonth_) RefreshPreview();
}

void DebitImportWindow::RefreshPreview() { refreshPreviewOn(nullptr); }

void DebitImportWindow::refreshPreviewOn(Db* open) {
  if (!file_) return;
  const std::optional<QDate> month = fieldMonth();
  const std::optional<QDate> debitDate = fieldDebitDate();
  if (!month || !debitDate) {
    // Without both, neither the payments nor the debits already stored can
    // be looked up.
    preview_.clear();
    list_->setMaxRows(0);
    updateTotals();
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                !month ? "請求年月を正しく入力してください" : "引落日を正しく入力してください", this);
    return;
  }
  std::optional<QString> failure;
  {
    BusyCursor busy;
    try {
      std::unique_ptr<Db> opened;
      if (!open) opened = OpenWorkDatabase();
      Db& db = open ? *open : *opened;
      const DebitLedgerSnapshot snapshot =
          DebitLedgerSnapshot::Read(db, *month, *debitDate, DebitCustomerNumberRule());
      preview_ = BuildDebitPreview(file_->records, snapshot);
      previewMonth_ = *month;
      previewDebitDate_ = *debitDate;
    } catch (const DbError& error) {
      failure = error.description();
      preview_.clear();
    }
  }
  addingChoice_.clear();
  showPreview(preview_);
  if (failure)
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "利用者と入金の情報を読み込めませんでした。\r\n" + *failure, this);
}

void DebitImportWindow::showPreview(const QList<DebitPreviewRow>& rows) {
  {
    RedrawOff redrawOff(*list_);
    list_->setMaxRows(0);
    list_->setMaxRows(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) fillRow(i + 1, rows[i]);
  }
  updateTotals();
}

void DebitImportWindow::fillRow(int gridRow, const DebitPreviewRow& row) {
  ListGrid& grid = *list_;
  const auto set = [&](const char* columnId, const QString& text) {
    SetCellTextByID(grid, columnId, gridRow, text);
  };
  const DebitRecord& record = row.record;
  set("CHECK", row.action == DebitAction::Import ? "1" : "0");
  set("RECORD_NO", QString::number(record.recordNumber));
  set("CUSTOMER_NO", record.customerNumber);
  set("HOLDER", record.holderName);
  set("KINGAKU", record.amount.toPlainText());
  set("RESULT", QString(record.resultCode) + " " + DebitResultText(record.resultCode));
  set("REMARKS", row.reason);
  if (row.patient) {
    set("PAT_ID", QString::number(row.patient->patientId));
    set("PAT_CD", row.patient->code);
    set("PAT_NAME", PatientFullName(row.patient->familyName, row.patient->firstName));
    set("ZANDAKA", textOf(row.patient->balance));
    set("NYUKIN", textOf(row.patient->paid));
  }
  showActionOf(gridRow);
}

// A ticked 入金済 row says what its import will do with the payment.
void DebitImportWindow::showActionOf(int gridRow) {
  const int index = gridRow - 1;
  QString text = DebitActionText(preview_[index].action);
  const auto choice = addingChoice_.constFind(index);
  if (choice != addingChoice_.cend()) text += choice.value() ? "（加算）" : "（置換）";
  SetCellTextByID(*list_, "ACTION", gridRow, text);
}

void DebitImportWindow::onTickChanged(int col, int row, int mode, bool changed) {
  if (mode != 0 || !changed || col != list_->colFromId("CHECK")) return;
  const int index = row - 1;
  if (index < 0 || index >= preview_.size()) return;
  const DebitPreviewRow& previewRow = preview_[index];
  const auto untick = [&] { SetCellTextByID(*list_, "CHECK", row, "0"); };

  if (GetCellTextByID(*list_, "CHECK", row) != "1") {
    addingChoice_.remove(index);
  } else if (previewRow.action == DebitAction::AlreadyPaid) {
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
    if (answer == MsgAnswer::Yes) addingChoice_[index] = false;
    else if (answer == MsgAnswer::No) addingChoice_[index] = true;
    else untick();
  } else if (previewRow.action != DebitAction::Import) {
    untick();
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                DebitActionText(previewRow.action) + "の行は取り込めません。", this);
  }
  showActionOf(row);
  updateTotals();
}

void DebitImportWindow::updateTotals() {
  struct Sum {
    int count = 0;
    Money amount;
  };
  QMap<DebitAction, Sum> byAction;
  Sum ticked;
  for (int i = 0; i < preview_.size(); ++i) {
    Sum& sum = byAction[preview_[i].action];
    ++sum.count;
    sum.amount += preview_[i].record.amount;
    if (GetCellTextByID(*list_, "CHECK", i + 1) == "1") {
      ++ticked.count;
      ticked.amount += preview_[i].record.amount;
    }
  }
  QStringList parts;
  for (DebitAction action : {DebitAction::Import, DebitAction::AlreadyPaid,
                             DebitAction::AlreadyImported, DebitAction::NotDebited,
                             DebitAction::NoPatient}) {
    const Sum sum = byAction.value(action);
    parts << QString("%1 %2件 %3").arg(DebitActionText(action)).arg(sum.count).arg(YenText(sum.amount));
  }
  totalsLabel_->setText(parts.join("　") + "　／　取込する行 " + QString::number(ticked.count) +
                      "件 " + YenText(ticked.amount));
}
