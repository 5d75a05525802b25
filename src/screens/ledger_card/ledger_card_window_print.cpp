// Printing the card: the head, the months shown with their totals, and the
// months whose records disagree, on A4 through the print preview.

#include <QDate>
#include <QLineEdit>

#include "platform/print_preview.h"
#include "core/billing_month.h"
#include "document/document.h"
#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "platform/platform.h"
#include "screens/ledger_card/ledger_card_window.h"

namespace {

// One column of the printed table. Only the width is set here; heading and alignment come from the
// list's own ColumnSpec, so a change to the list's columns reaches the paper too.
struct PrintColumn {
  CardMonthColumn column;
  double widthMm;
};

// The list's shown columns as they go on paper; 点検 becomes a mark whose
// notes follow the table.
const QList<PrintColumn> kColumns = {
    {CardMonthColumn::ClaimMonth, 27},    {CardMonthColumn::PreviousBalance, 20},
    {CardMonthColumn::CareBilled, 20},    {CardMonthColumn::SelfPayBilled, 20},
    {CardMonthColumn::Billed, 21},        {CardMonthColumn::Paid, 20},
    {CardMonthColumn::PaidOn, 20},        {CardMonthColumn::CarriedForward, 22},
};
// The list's columns add up to 170 mm and the mark makes 180, the same as the notes table's 27 +
// 153, so both tables line up. Change the widths together.
constexpr double kMarkWidth = 10;

const ColumnSpec& specOf(const CardMonthListModel& model, CardMonthColumn column) {
  return model.column(CardMonthListModel::columnIndex(column));
}

// Money is formatted from the amount itself, other cells are taken as the list's text. A cell
// without an amount prints empty, not as zero.
QString cellForPaper(const CardMonthListModel& model, CardMonthColumn column, int row) {
  if (specOf(model, column).kind != CellKind::Money) return model.text(row, column);
  const std::optional<Money> amount = model.amount(row, column);
  return amount ? FormatMoneyForDisplay(*amount) : QString();
}

}  // namespace

// Prints what the window holds, the list's model and the head's fields, without reading the
// database again, so the paper agrees with the screen.
void LedgerCardWindow::PrintCard() {
  const CardMonthListModel& model = *model_;
  const int rowCount = model.recordCount();
  // The totals row exists only beside at least one month, so no rows means no months, and past
  // this point the last row is the totals.
  if (rowCount == 0) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "印刷する記録がありません。", this);
    return;
  }

  document::Table months;
  for (const PrintColumn& column : kColumns) {
    const ColumnSpec& spec = specOf(model, column.column);
    months.columns.append({spec.header, column.widthMm,
                           spec.kind == CellKind::Money ? Qt::AlignRight : Qt::AlignLeft});
  }
  months.columns.append({"点検", kMarkWidth, Qt::AlignCenter});
  document::Table notes{.columns = {{"請求年月", 27}, {"記録の食い違い", 153}}};
  for (int row = 1; row <= rowCount; ++row) {
    // Paper writes an era's first year 元年; the totals row keeps its label.
    const CardMonthLine* line = model.monthOfRow(row);
    // The totals row has no month behind it, so monthOfRow gives null and its label is taken from
    // the list.
    const QString monthText =
        line ? PrintedCardMonthText(line->month.claimDate)
             : model.text(row, CardMonthColumn::ClaimMonth);
    QStringList cells;
    for (const PrintColumn& column : kColumns) {
      const bool isMonth = column.column == CardMonthColumn::ClaimMonth;
      cells << (isMonth ? monthText : cellForPaper(model, column.column, row));
    }
    const bool marked = line && !line->notes.isEmpty();
    cells << (marked ? "※" : QString());
    months.rows.append(cells);
    // Each note becomes a row of its own under the month's text: a month with two notes has one ※
    // in the table and two rows below it.
    if (line)
      for (const QString& note : line->notes) notes.rows.append({monthText, note});
  }
  // The model's rows count from 1 and the table's from 0: with 12 months rowCount is 13 and the
  // totals are at index 12.
  months.totalRows = {rowCount - 1};

  const QString who = codeField()->text() + "　" + nameField()->text();
  const auto periodEnd = [](const std::optional<QDate>& month) {
    return month ? PrintedEraText(*month, EraTextPart::Month) : QString();
  };
  QString period = "全期間";
  // An open end leaves its side of the ～ blank; 全期間 stands when both are open.
  if (shownPeriod_.from || shownPeriod_.to)
    period = periodEnd(shownPeriod_.from) + " ～ " + periodEnd(shownPeriod_.to);
  const QString today = QDate::currentDate().toString("yyyy/MM/dd");

  // The drawing captures the tables and texts above by reference, so it must not be kept beyond
  // this call.
  const document::DrawDocument draw = [&](document::Pages& pages) {
    document::Page& page = pages.page();
    const double width = page.width();
    page.text({0, 0, width, 10}, "利用者別元帳", {.points = 16, .bold = true, .align = Qt::AlignCenter});
    page.text({0, 12, width, 6}, "印刷日 " + today, {.points = 9, .align = Qt::AlignRight | Qt::AlignVCenter});
    page.text({0, 18, width, 7},
              "利用者コード " + codeField()->text() + "　　氏名 " + nameField()->text() + "（" +
                  kanaField()->text() + "）",
              {.points = 11});
    page.text({0, 25, width, 6},
              "性別 " + sexField()->text() + "　　生年月日 " + birthdayField()->text() +
                  "　　期間 " + period,
              {.points = 9.5});
    // Set before the tables are laid out, since they are what can run on to further pages. The
    // first page has its full head already.
    pages.setPageStart([&](document::Page& next, int pageNumber) {
      next.text({0, 0, next.width(), 6},
                "利用者別元帳　" + who + "　（" + QString::number(pageNumber) + "ページ）",
                {.points = 9});
      return 9.0;
    });
    double y = pages.flowTable(months, 33);
    // The notes start 6 below where the months ended, and are left out when empty so that no bare
    // heading is printed.
    if (!notes.rows.isEmpty()) pages.flowTable(notes, y + 6);
    return true;
  };
  const document::Outcome outcome = PrintWithPreview(this, windowTitle(), draw);
  // Only a failure is reported; any other outcome ends without a message.
  if (outcome.status == document::Outcome::Failed)
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, outcome.message, this);
}
