// Printing the tab shown through the print preview: the arrears list as a
// table, or the monthly summary's table with its chart under it.

#include <QAbstractAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGraphicsScene>
#include <QLabel>
#include <QLegend>
#include <QTabWidget>

#include "platform/print_preview.h"
#include "document/document.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/arrears/arrears_window.h"

namespace {

// A column to print: the model column its texts come from, its heading on paper and its width in
// millimetres. The paper heading is set here, apart from the grid's own.
template <typename Column>
struct PrintColumn {
  Column column;
  QString title;
  double widthMm;
};

// The list's rows as shown on the screen, the listed columns only; the last
// row, the totals, is printed as totals.
template <typename Record, typename Column>
document::Table TableOfList(const RowListModel<Record, Column>& model,
                            const QList<PrintColumn<Column>>& columns) {
  // Columns are looked up by their enum value, not by position, so the paper may leave some out
  // (PatientId and Kana in the arrears list) or order them differently from the grid.
  document::Table table;
  for (const PrintColumn<Column>& column : columns) {
    // Only columns of the Money kind are aligned right; every other kind goes left.
    const bool amount = model.column(model.columnIndex(column.column)).kind == CellKind::Money;
    table.columns.append({column.title, column.widthMm, amount ? Qt::AlignRight : Qt::AlignLeft});
  }
  for (int row = 0; row < model.recordCount(); ++row) {
    QStringList texts;
    for (const PrintColumn<Column>& column : columns)
      texts << model.displayText(row, model.columnIndex(column.column));
    table.rows.append(texts);
  }
  // totalRows holds indexes into table.rows counted from 0: five patients and their totals give
  // index 5. A list without rows gets no totals entry.
  if (!table.rows.isEmpty()) table.totalRows.append(table.rows.size() - 1);
  return table;
}

// Title, the lines under it and the day of printing; returns where the
// content starts.
double DrawHead(document::Page& page, const QString& title, const QStringList& lines) {
  // Title and printing date share one 9 mm high box, the title at its left and the date at its
  // right, so a very long title would run into the date.
  page.text({0, 0, page.width(), 9}, title, {.points = 15, .bold = true});
  page.text({0, 0, page.width(), 9}, "印刷日 " + QDate::currentDate().toString("yyyy/MM/dd"),
            {.points = 9, .align = Qt::AlignRight | Qt::AlignVCenter});
  // Each line takes 5 mm from 11 on, the rule follows 1 mm below the last and the content 3 mm
  // below the rule. Two lines put the rule at 22 and the content at 25.
  double y = 11;
  for (const QString& line : lines) {
    page.text({0, y, page.width(), 5}, line, {.points = 9});
    y += 5;
  }
  page.line({0, y + 1}, {page.width(), y + 1});
  return y + 4;
}

// A chart drawn into a box of the page: laid out at about 100 dots per inch
// and scaled, so its text keeps a readable size on paper.
void DrawChart(document::Page& page, const QRectF& box,
               const std::function<void(QChart&)>& fill) {
  page.picture(box, [&](QPainter& painter, const QRectF& deviceBox) {
    QGraphicsScene scene;
    auto* chart = new QChart();
    // The scene takes ownership of the chart, so both are gone once the picture is drawn.
    scene.addItem(chart);
    // Filling comes before the fonts because it creates the axes; the loop below would otherwise
    // find none to set.
    fill(*chart);
    const QFont font(document::FontFamily(document::Face::Gothic), 9);
    chart->setTitleFont(font);
    chart->legend()->setFont(font);
    for (QAbstractAxis* axis : chart->axes()) {
      axis->setLabelsFont(font);
      axis->setTitleFont(font);
    }
    // Four layout units per millimetre are 101.6 per inch; a box 110 mm high is laid out 440 units
    // high.
    const QRectF layout(0, 0, box.width() * 4, box.height() * 4);
    chart->setGeometry(layout);
    scene.setSceneRect(layout);
    scene.render(&painter, deviceBox, layout);
  });
}

}  // namespace

void ArrearsWindow::PrintShownTab() {
  // The arrears list was added to the tabs first, so its index is 0; any other index prints the
  // summary.
  const bool arrearsTab = tabs_->currentIndex() == 0;
  // The status text is kept without its month so that this paper form of the month can stand
  // before it.
  const QString monthEnd = PrintedEraText(listMonth_, EraTextPart::Month) + "末";
  document::DrawDocument draw;
  QString title;
  if (arrearsTab) {
    title = "未収金一覧";
    const QStringList lines = {monthEnd + "  経過月数: " + ageBox_->currentText() +
                                   (creditBox_->isChecked() ? "  過入金を含む" : ""),
                               monthEnd + statusAfterMonthEnd_};
    using enum ArrearsColumn;
    const document::Table table = TableOfList<ArrearsListRow, ArrearsColumn>(
        *model_, {{PatientCode, "コード", 16},
                  {PatientName, "利用者氏名", 30},
                  {Balance, "残高", 20},
                  {ThisMonth, "当月", 17},
                  {OneMonthAgo, "1か月前", 17},
                  {TwoMonthsAgo, "2か月前", 17},
                  {ThreeOrMoreMonthsAgo, "3か月以上前", 19},
                  {LastPaymentDate, "最終入金日", 19},
                  {LastPayment, "最終入金額", 19}});
    // The table, title and lines are captured as copies, so drawing does not depend on these
    // locals still existing.
    draw = [=](document::Pages& pages) {
      const double top = DrawHead(pages.page(), title, lines);
      // Pages begun later get a shorter head with the page number; the returned position tells
      // where the table goes on.
      pages.setPageStart([=](document::Page& page, int number) {
        return DrawHead(page, title + " (" + QString::number(number) + "ページ)", {monthEnd});
      });
      pages.flowTable(table, top);
      return true;
    };
  } else {
    title = "月次集計";
    const QStringList lines = {
        PrintedEraText(summary_.isEmpty() ? listMonth_ : summary_.first().month,
                       EraTextPart::Month) +
        "〜" + PrintedEraText(listMonth_, EraTextPart::Month)};
    using enum SummaryColumn;
    document::Table table = TableOfList<SummaryRow, SummaryColumn>(
        *summaryModel_, {{Month, "請求年月", 22},
                         {BilledCare, "請求額(介護)", 20},
                         {BilledSelfPay, "請求額(自費)", 19},
                         {BilledOther, "その他", 16},
                         {Billed, "請求額計", 20},
                         {Paid, "入金額", 20},
                         {Outstanding, "月末未収残高", 22},
                         {Credits, "過入金", 18},
                         {Debtors, "未収人数", 15}});
    // Paper writes an era's first year 元年; the totals row keeps its label.
    for (int row = 1; row <= summaryModel_->recordCount(); ++row) {
      // Records count from 1 and table rows from 0, hence row - 1. Index 0 within the row is the
      // month, so Month must stay the first column printed.
      const SummaryRow& line = summaryModel_->record(row);
      if (!line.totals)
        table.rows[row - 1][0] = PrintedEraText(line.figures.month, EraTextPart::Month);
    }
    draw = [=, this](document::Pages& pages) {
      // The head is drawn first, as its result is the table's top; the chart follows 6 mm below
      // the table's end.
      double y = pages.flowTable(table, DrawHead(pages.page(), title, lines)) + 6;
      constexpr double kChartHeight = 110;
      // The chart is not split: if the table leaves less than 110 mm, it moves to the top of a new
      // page.
      if (y + kChartHeight > pages.page().height()) {
        pages.newPage();
        y = 0;
      }
      // The paper chart is built anew from summary_, leaving the one on the screen with its own
      // month texts and fonts.
      DrawChart(pages.page(), {0, y, pages.page().width(), kChartHeight},
                [this](QChart& chart) { fillChart(chart, true); });
      return true;
    };
  }
  const document::Outcome printed = PrintWithPreview(this, title, draw);
  // Only a failure is reported; any other outcome returns to the window without a message.
  if (printed.status == document::Outcome::Failed)
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, "印刷できませんでした。\r\n" + printed.message, this);
}
