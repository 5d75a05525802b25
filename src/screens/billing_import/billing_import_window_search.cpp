// The list of the billing import: its columns, the billing month's claims
// shown, the completion of each row and the two filters.

#include <QHash>
#include <QLineEdit>
#include <optional>
#include <stdexcept>

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "core/pattern.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/billing_import/billing_import_window.h"
#include "ledger/billing_import/seikyu_query.h"
#include "screens/common/patient_text.h"

namespace {

// The service month as era month text.  Lists hold few distinct months, so
// each is worked out once.
class EraMonthCache {
 public:
  QString of(const QDate& month) {
    auto it = known_.constFind(month);
    if (it != known_.cend()) return it.value();
    if (!month.isValid()) throw std::runtime_error("対象年月が日付ではありません");
    const QString eraText = EraMonthText(month);
    known_.insert(month, eraText);
    return eraText;
  }

 private:
  QHash<QDate, QString> known_;
};

QString reasonOf(const std::exception& error) {
  if (const auto* dbError = dynamic_cast<const DbError*>(&error)) return dbError->description();
  if (const auto* patternError = dynamic_cast<const PatternError*>(&error))
    return patternError->message();
  return QString::fromStdString(error.what());
}

}  // namespace

void BillingImportWindow::setupListColumns() {
  // Only the tick can be changed: the import stores the other cells as they
  // were loaded.
  ColumnSpec check = TextColumn("CHECK", "選択", 5.37, false);
  check.kind = CellKind::Check;
  check.locked = false;
  ColumnSpec total = MoneyColumn("GOUKEI", "合計請求額");
  total.formula = {{"SEIKYU", +1}, {"JIHI", +1}};
  const QList<ColumnSpec> claim = {
      TextColumn("PVD_ID", "事業所番号", 0, false),
      TextColumn("PVD_NM", "事業所名", 15, false),
      TextColumn("TARGETDATE", "対象年月", 10.83, false),
      MoneyColumn("SEIKYU", "請求額"),
      MoneyColumn("JIHI", "請求額(自費)"),
      total,
  };
  list_->setColumns(QList<ColumnSpec>{check} + PatientColumns() + claim);
}

// The list is the month's, whole, or empty: a search that fails half-way
// leaves no rows that could be taken for the month's and imported.
void BillingImportWindow::SearchMonth() {
  std::optional<QString> failure;
  std::optional<QString> noDetails;
  searchedMonth_.reset();
  {
    BusyCursor busy;
    try {
      const QDate month = ToMonthStart(monthField()->text());
      RedrawOff redrawOff(*list_);
      list_->setMaxRows(0);
      std::unique_ptr<Db> db = OpenWorkDatabase();
      if (const std::optional<QList<BilledAmountRow>> rows = ReadBilledAmounts(*db, month)) {
        showRows(*rows);
        completeRows();
      } else {
        noDetails = NoDetailsMessage(month);
      }
      searchedMonth_ = month;
    } catch (const std::exception& error) {
      list_->setMaxRows(0);
      failure = reasonOf(error);
    }
  }
  // An empty list would look like a month without claims.
  if (failure)
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "請求額を読み込めませんでした。\r\n" + *failure, this);
  else if (noDetails)
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, *noDetails, this);
}

// The rows into the list, each value in the column of its name, the service
// month as era month text; a value the product does not hold leaves its cell
// empty.
void BillingImportWindow::showRows(const QList<BilledAmountRow>& rows) {
  ListGrid& grid = *list_;
  const auto col = [&grid](const char* id) { return grid.colFromId(id); };
  const int idCol = col("patientId"), codeCol = col("patientCode"), familyNameCol = col("familyName"),
            firstNameCol = col("firstName"), familyKanaCol = col("familyKana"),
            firstKanaCol = col("firstKana"), sexCol = col("sex"),
            birthdayCol = col("birthday"), serviceMonthCol = col("TARGETDATE"),
            providerIdCol = col("PVD_ID"), providerNameCol = col("PVD_NM"), careCol = col("SEIKYU"),
            selfPayCol = col("JIHI");
  EraMonthCache eraMonths;
  const int first = grid.maxRows() + 1;
  grid.setMaxRows(grid.maxRows() + static_cast<int>(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const BilledAmountRow& values = rows[i];
    const int row = first + i;
    grid.setCellValue(idCol, row, values.patientId);
    grid.setCellValue(codeCol, row, values.patientCode);
    grid.setCellValue(familyNameCol, row, values.familyName);
    grid.setCellValue(firstNameCol, row, values.firstName);
    grid.setCellValue(familyKanaCol, row, values.familyKana);
    grid.setCellValue(firstKanaCol, row, values.firstKana);
    if (values.sex) grid.setCellValue(sexCol, row, *values.sex);
    if (values.birthday.isValid()) grid.setCellValue(birthdayCol, row, values.birthday);
    grid.setCellValue(serviceMonthCol, row, eraMonths.of(values.serviceMonth));
    grid.setCellValue(providerIdCol, row, values.providerId);
    grid.setCellValue(providerNameCol, row, values.providerName);
    grid.setCellValue(careCol, row, values.careAmount.toPlainText());
    grid.setCellValue(selfPayCol, row, values.selfPay.toPlainText());
  }
}

// Names, sex and kana of every shown row, and the filters.  A filtered row is
// removed, so the next row moves up into its place.
void BillingImportWindow::completeRows() {
  ListGrid& grid = *list_;
  const PatientRowCompleter patients(grid, patientCodeFilter()->text(), kanaFilter()->text());

  int row = 1;
  while (row <= grid.maxRows()) {
    const bool passesFilters = patients.completeRow(row);
    if (!passesFilters) {
      RemoveGridRow(grid, row);
      continue;
    }
    ++row;
  }
}
