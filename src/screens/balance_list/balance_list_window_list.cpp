// Loading the balance list, the zero-row filter and the window caption.

#include <QCheckBox>
#include <QLineEdit>

#include "app_info.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "grid/redraw_off.h"
#include "ledger/balances/latest_balances.h"
#include "ledger/patients/patients.h"
#include "core/billing_month.h"
#include "core/pattern.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/common/load_error.h"
#include "screens/common/patient_text.h"
#include "db/database.h"

namespace {

const QString kCrLf = "\r\n";

QString moneyText(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

}  // namespace

void BalanceListWindow::setupListColumns() {
  ColumnSpec balance = MoneyColumn("KURIKOSHI", "差引残高", true);
  balance.formula = {{"ZENZAN", +1}, {"SEIKYU", +1}, {"NYUKIN", -1}};
  const QList<ColumnSpec> amounts = {
      // A previous balance typed here would be stored and carried forward,
      // so it stays read-only like the other computed amounts.
      MoneyColumn("ZENZAN", "前月残高", true),
      MoneyColumn("SEIKYU", "請求額", true),
      MoneyColumn("NYUKIN", "入金額", false),
      balance,
  };
  list_->setColumns(PatientColumns() + amounts);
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
      QList<PatientRecord> patients = ReadPatients(*db, PatientScope::Listed);
      BalanceListAmounts amounts(*db, month);
      list_->setMaxRows(0);
      listReplaced = true;
      listMonth_ = month;
      const PatientListFilter filter(patientCodeFilter()->text(), kanaFilter()->text());
      patients.removeIf([&filter](const PatientRecord& p) { return !filter.passes(p); });
      list_->setMaxRows(static_cast<int>(patients.size()));
      for (int i = 0; i < patients.size(); ++i)
        ShowPatientCells(*list_->gridModel(), i + 1, 0, patients[i]);
      fillListRows(amounts, rowFailures);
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

// Names, sex and kana of every loaded row, the filters, the amounts and the
// zero-row filter.  Filtered rows are removed, so the next patient moves up.
void BalanceListWindow::fillListRows(BalanceListAmounts& amounts, RowLookupFailures& failures) {
  ListGrid& grid = *list_;
  const bool hideZeroRows = hideZeroRowsBox_->isChecked();

  int row = 1;
  while (row <= grid.maxRows()) {
    const std::int32_t patientId = GetCellTextByID(grid, "patientId", row).toInt();

    bool lookupFailed = false;
    try {
      showRowBalance(row, amounts.of(patientId));
    } catch (const DbError& error) {
      if (failures.firstReason.isEmpty()) failures.firstReason = error.description();
      lookupFailed = true;
    }

    if (lookupFailed) ++failures.rows;
    if (hideZeroRows && IsZeroRow(row)) {
      grid.setRow(row);
      grid.setRowHidden(true);
    }
    ++row;
  }
}

// Empty cells for what the patient's rows do not give.
void BalanceListWindow::showRowBalance(int row, const ShownBalance& shown) {
  if (shown.zenzan) SetCellTextByID(*list_, "ZENZAN", row, moneyText(shown.zenzan));
  if (shown.seikyu) SetCellTextByID(*list_, "SEIKYU", row, moneyText(shown.seikyu));
  if (shown.nyukin) SetCellTextByID(*list_, "NYUKIN", row, moneyText(shown.nyukin));
}

bool BalanceListWindow::IsZeroRow(int row) const {
  for (const char* columnId : {"ZENZAN", "SEIKYU", "NYUKIN", "KURIKOSHI"}) {
    if (!LeadingNumber(GetCellTextByID(*list_, columnId, row)).isZero()) return false;
  }
  return true;
}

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
                       FormatEraMonth(month.toString("yyyy/MM/dd")) + ")";
  QString caption;
  if (errorNumber != 0)
    caption = base + " - " + LoadErrorText({errorNumber, description});
  else if (total <= 0)
    caption = base + " - 残高データがありません";
  else
    caption = base + " - " + QString::number(total) + "件中 " + QString::number(shown) + "件表示";
  setWindowTitle(caption);
}
