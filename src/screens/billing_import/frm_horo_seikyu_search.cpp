// The list of the billing import: its columns, the search of the billing
// month's claims, the completion of each row and the two filters.

#include <QHash>
#include <QLineEdit>
#include <QSqlQuery>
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
#include "screens/billing_import/frm_horo_seikyu.h"
#include "ledger/billing_import/seikyu_query.h"
#include "screens/common/patient_text.h"

namespace {

// The service month as the database writes it ("2007-11-01") turned into era
// month text.  Lists hold few distinct months, so each is worked out once.
class EraMonthCache {
 public:
  QString of(const QString& dateText) {
    auto it = known_.constFind(dateText);
    if (it != known_.cend()) return it.value();
    const std::optional<QDate> date = ParseDateText(dateText);
    if (!date) throw std::runtime_error("対象年月が日付ではありません: " + dateText.toStdString());
    const QString eraText = EraMonthText(*date);
    known_.insert(dateText, eraText);
    return eraText;
  }

 private:
  QHash<QString, QString> known_;
};

QString reasonOf(const std::exception& error) {
  if (const auto* dbError = dynamic_cast<const DbError*>(&error)) return dbError->description();
  if (const auto* patternError = dynamic_cast<const PatternError*>(&error))
    return patternError->message();
  return QString::fromStdString(error.what());
}

}  // namespace

void FrmHoroSeikyu::setupListColumns() {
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
  fpsList_->setColumns(QList<ColumnSpec>{check} + PatientColumns() + claim);
}

// The list is the month's, whole, or empty: a search that fails half-way
// leaves no rows that could be taken for the month's and imported.
void FrmHoroSeikyu::SearchSeikyuInfo() {
  std::optional<QString> failure;
  std::optional<QString> noDetails;
  searchedMonth_.reset();
  {
    BusyCursor busy;
    try {
      const QDate month = ToMonthStart(Text1(3)->text());
      RedrawOff redrawOff(*fpsList_);
      fpsList_->setMaxRows(0);
      std::unique_ptr<Db> db = OpenWorkDatabase();
      if (DetailTableExists(*db, month)) {
        QSqlQuery claims = db->query(SeikyuInfoQuery(month));
        LoadRecordsetToGrid(*fpsList_, &claims, "", true);
        CheckQuery(claims);
        completeRows();
      } else {
        noDetails = NoDetailsMessage(month);
      }
      searchedMonth_ = month;
    } catch (const std::exception& error) {
      fpsList_->setMaxRows(0);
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

// Names, sex, kana and service month of every loaded row, and the filters.
// A filtered row is removed, so the next row moves up into its place.
void FrmHoroSeikyu::completeRows() {
  ListGrid& grid = *fpsList_;
  const PatientRowCompleter patients(grid, Text1(0)->text(), Text1(1)->text());
  const int serviceMonthCol = grid.colFromId("TARGETDATE");
  EraMonthCache eraMonths;

  int row = 1;
  while (row <= grid.maxRows()) {
    const bool passesFilters = patients.completeRow(row);
    grid.setCellValue(serviceMonthCol, row, eraMonths.of(grid.cellText(serviceMonthCol, row)));
    if (!passesFilters) {
      RemoveGridRow(grid, row);
      continue;
    }
    ++row;
  }
}
