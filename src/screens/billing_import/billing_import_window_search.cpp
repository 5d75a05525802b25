// The list of the billing import: its columns, the billing month's claims
// shown and the two filters.

#include <QLineEdit>
#include <optional>
#include <stdexcept>
#include <vector>

#include "db/database.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/pattern.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/billing_import/billed_amount_list.h"
#include "screens/billing_import/billing_import_window.h"
#include "ledger/billing_import/billed_amount_query.h"
#include "ledger/closing/ledger_close.h"
#include "screens/common/patient_text.h"

namespace {

QString reasonOf(const std::exception& error) {
  if (const auto* dbError = dynamic_cast<const DbError*>(&error)) return dbError->description();
  if (const auto* patternError = dynamic_cast<const PatternError*>(&error))
    return patternError->message();
  return QString::fromStdString(error.what());
}

}  // namespace

void BillingImportWindow::setupListColumns() {
  model_ = new BilledAmountListModel;
  list_->setListModel(model_);
  list_->setColumns(BilledAmountListModel::columns());
}

// The list is the month's, whole, or empty: a search that fails half-way
// leaves no rows that could be taken for the month's and imported.
void BillingImportWindow::SearchMonth() {
  std::optional<QString> failure;
  std::optional<QString> noDetails;
  bool searchedClosed = false;
  searchedMonth_.reset();
  {
    BusyCursor busy;
    try {
      const QDate month = ToMonthStart(monthField()->text());
      RedrawOff redrawOff(*list_);
      list_->setMaxRows(0);
      std::unique_ptr<Db> db = OpenWorkDatabase();
      if (const std::optional<QList<BilledAmountRow>> rows = ReadBilledAmounts(*db, month)) {
        CheckServiceMonths(*rows);
        model_->setRecords(rowsPassingFilters(*rows));
      } else {
        noDetails = NoDetailsMessage(month);
      }
      searchedClosed = IsMonthClosed(*db, month);
      searchedMonth_ = month;
    } catch (const std::exception& error) {
      list_->setMaxRows(0);
      failure = reasonOf(error);
    }
  }
  // A closed month can be looked at; 取込 says why it imports nothing.
  setWindowTitle(searchedClosed ? "請求額確認・取込（締め済み）" : "請求額確認・取込");
  // An empty list would look like a month without claims.
  if (failure)
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "請求額を読み込めませんでした。\r\n" + *failure, this);
  else if (noDetails)
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, *noDetails, this);
}

// The rows whose patients pass the two filters, in their order.
std::vector<BilledAmountRow> BillingImportWindow::rowsPassingFilters(
    const QList<BilledAmountRow>& rows) const {
  const PatientListFilter filter(patientCodeFilter()->text(), kanaFilter()->text());
  std::vector<BilledAmountRow> kept;
  for (const BilledAmountRow& row : rows)
    if (filter.passes(row.patient)) kept.push_back(row);
  return kept;
}
