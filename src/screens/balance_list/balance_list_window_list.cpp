// Loading the balance list, the zero-row filter and the window caption.

#include <QCheckBox>
#include <QLineEdit>

#include "app_info.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "ledger/balances/latest_balances.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/patients/patients.h"
#include "core/billing_month.h"
#include "core/pattern.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/common/load_error.h"
#include "screens/balance_list/balance_list_model.h"
#include "db/database.h"

namespace {

const QString kCrLf = "\r\n";

}  // namespace

void BalanceListWindow::setupListColumns() {
  model_ = new BalanceListModel;
  list_->setListModel(model_);
  list_->setColumns(BalanceListModel::columns());
}

void BalanceListWindow::LoadBalanceList() {
  const QDate month = ToMonthStart(monthField()->text());
  std::optional<LoadError> failure;
  RowLookupFailures rowFailures;
  bool listReplaced = false;
  {
    BusyCursor busy;
    try {
      // Switching redraw off commits a cell still being edited, so a payment
      // typed there is stored before the balances are read.  The old list
      // stays on screen until the new one is complete.
      RedrawOff redrawOff(*list_);
      std::unique_ptr<Db> db = OpenWorkDatabase();
      const QList<PatientRecord> patients = ReadPatients(*db, PatientScope::Listed);
      BalanceListAmounts amounts(*db, month);
      const bool closed = IsMonthClosed(*db, month);
      list_->setMaxRows(0);
      listReplaced = true;
      listMonth_ = month;
      showMonthClosed(closed);
      model_->setRecords(listRecords(patients, amounts, rowFailures));
      applyZeroRowFilter();
    } catch (const std::exception& error) {
      // Once the old list is gone, no half-completed rows stay behind to be
      // taken for the month's.
      if (listReplaced) list_->setMaxRows(0);
      failure = LoadErrorOf(error);
    }
  }
  if (failure)
    UpdateCaption(month, failure->number, failure->description);
  else
    UpdateCaption(month, 0, "");
  if (rowFailures.rows > 0) reportRowLookupFailures(rowFailures);
}

// One message for the whole load, however many rows failed: the rows keep
// what could be read, the others stay empty.
void BalanceListWindow::reportRowLookupFailures(const RowLookupFailures& failures) {
  ShowMessage(MsgIcon::None, MsgButtons::Ok,
              "残高情報検索中にエラーが発生しました。" + kCrLf + "残高を表示できなかった行: " +
                  QString::number(failures.rows) + "件" + kCrLf + failures.firstReason,
              this);
}

// The patients that pass the filters, each with the amounts of the month.
std::vector<BalanceListRecord> BalanceListWindow::listRecords(const QList<PatientRecord>& patients,
                                                              BalanceListAmounts& amounts,
                                                              RowLookupFailures& failures) const {
  const PatientListFilter filter(patientCodeFilter()->text(), kanaFilter()->text());
  std::vector<BalanceListRecord> records;
  for (const PatientRecord& patient : patients) {
    if (!filter.passes(patient)) continue;
    BalanceListRecord record{patient, {}};
    try {
      record.shown = amounts.of(patient.id);
    } catch (const DbError& error) {
      if (failures.firstReason.isEmpty()) failures.firstReason = error.description();
      ++failures.rows;
    }
    records.push_back(std::move(record));
  }
  return records;
}

bool BalanceListWindow::IsZeroRow(int row) const { return model_->isZeroRow(row); }

void BalanceListWindow::onShowZeroToggled() {
  std::optional<LoadError> failure;
  {
    BusyCursor busy;
    RedrawOff redrawOff(*list_);
    try {
      applyZeroRowFilter();
    } catch (const std::exception& error) {
      failure = LoadErrorOf(error);
    }
  }
  if (failure)
    UpdateCaption(listMonth_, failure->number, failure->description);
  else
    UpdateCaption(listMonth_, 0, "");
}

// Ticked: the zero rows hidden and every other row shown; cleared: all shown.
void BalanceListWindow::applyZeroRowFilter() {
  const bool hideZeroRows = hideZeroRowsBox_->isChecked();
  const int rowCount = list_->maxRows();
  for (int row = 1; row <= rowCount; ++row) {
    const bool hide = hideZeroRows && IsZeroRow(row);
    list_->setRow(row);
    list_->setRowHidden(hide);
  }
}

void BalanceListWindow::UpdateCaption(const QDate& month, int errorNumber, const QString& description) {
  const int total = list_->maxRows();
  int shown = 0;
  for (int row = 1; row <= total; ++row) {
    list_->setRow(row);
    if (!list_->rowHidden()) ++shown;
  }
  const QString base = QString("ホロネア 請求入金額管理ツール") + " (v" +
                       QString::number(app::kVersionMajor) + "." +
                       QString::number(app::kVersionMinor) + "." +
                       QString::number(app::kVersionRevision) + ") " + "請求残高一覧" + "(" +
                       FormatEraMonth(month.toString("yyyy/MM/dd")) + ")" +
                       (listMonthClosed_ && month == listMonth_ ? "（締め済み）" : "");
  QString caption;
  if (errorNumber != 0)
    caption = base + " - " + LoadErrorText({errorNumber, description});
  else if (total <= 0)
    caption = base + " - 残高データがありません";
  else
    caption = base + " - " + QString::number(total) + "件中 " + QString::number(shown) + "件表示";
  setWindowTitle(caption);
}
