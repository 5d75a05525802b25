// The monthly summary: twelve billing months up to the list's month in a
// table, and under it a chart of what was billed and paid (bars) and what
// was still out at each month's end (a line).

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLocale>
#include <QRegularExpression>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "screens/arrears/arrears_window.h"

namespace {

// A count shown in an amount column: right-aligned and a number in Excel.
ColumnSpec CountColumn(const QString& id, const QString& header) { return MoneyColumn(id, header); }

QString monthText(const QDate& month, bool onPaper) {
  return onPaper ? PrintedEraText(month, EraTextPart::Month) : EraMonthText(month);
}

// The month under its bars: the era year and the month ("8年11月"); the
// table beside it names the era.
QString shortMonthLabel(const QDate& month, bool onPaper) {
  const QString eraText = monthText(month, onPaper);
  const qsizetype yearStart = eraText.indexOf(QRegularExpression("[0-9元]"));
  return yearStart > 0 ? eraText.mid(yearStart) : eraText;
}

// Amounts go to the chart in yen; a chart draws, it does not add up.
qreal chartValue(Money amount) { return qreal(amount.units()) / Money::kScale; }

}  // namespace

void ArrearsWindow::setupSummary(QWidget* page) {
  summaryList_ = new ListGrid(page);
  summaryList_->setColumns({
      TextColumn("MONTH", "請求年月", 10),
      MoneyColumn("CARE", "請求額(介護)"),
      MoneyColumn("JIHI", "請求額(自費)"),
      MoneyColumn("OTHER", "請求額(その他)"),
      MoneyColumn("SEIKYU", "請求額計"),
      MoneyColumn("NYUKIN", "入金額"),
      MoneyColumn("MISHU", "月末未収残高"),
      MoneyColumn("KANYU", "過入金"),
      CountColumn("NINZU", "未収の利用者数"),
  });
  summaryChart_ = new QChart();
  chartView_ = new QChartView(summaryChart_, page);
  chartView_->setRenderHint(QPainter::Antialiasing);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summaryList_, 2);
  layout->addWidget(chartView_, 3);
}

void ArrearsWindow::showSummary() {
  ListGrid& grid = *summaryList_;
  {
    RedrawOff redrawOff(grid);
    grid.setMaxRows(0);
    grid.setMaxRows(summary_.size() + 1);
    Money care, selfPay, other, billed, paid;
    int row = 0;
    for (const MonthFigures& m : std::as_const(summary_)) {
      ++row;
      SetCellTextByID(grid, "MONTH", row, EraMonthText(m.month));
      SetCellTextByID(grid, "CARE", row, m.billedCare.toPlainText());
      SetCellTextByID(grid, "JIHI", row, m.billedSelfPay.toPlainText());
      SetCellTextByID(grid, "OTHER", row, m.billedOther.toPlainText());
      SetCellTextByID(grid, "SEIKYU", row, m.billedTotal.toPlainText());
      SetCellTextByID(grid, "NYUKIN", row, m.paid.toPlainText());
      SetCellTextByID(grid, "MISHU", row, m.outstanding.toPlainText());
      SetCellTextByID(grid, "KANYU", row, m.credits.toPlainText());
      SetCellTextByID(grid, "NINZU", row, QString::number(m.debtors));
      care += m.billedCare;
      selfPay += m.billedSelfPay;
      other += m.billedOther;
      billed += m.billedTotal;
      paid += m.paid;
    }
    // Billed and paid add up over the months; balances at a month's end do not.
    ++row;
    SetCellTextByID(grid, "MONTH", row, "合計");
    SetCellTextByID(grid, "CARE", row, care.toPlainText());
    SetCellTextByID(grid, "JIHI", row, selfPay.toPlainText());
    SetCellTextByID(grid, "OTHER", row, other.toPlainText());
    SetCellTextByID(grid, "SEIKYU", row, billed.toPlainText());
    SetCellTextByID(grid, "NYUKIN", row, paid.toPlainText());
  }

  fillChart(*summaryChart_);
}

// Bars of what was billed and paid, and a line of what was still out at
// each month's end, over the months' names; drawn again from scratch.
void ArrearsWindow::fillChart(QChart& chart, bool onPaper) const {
  // Axis labels with digit grouping: "1,500,000".
  chart.setLocalizeNumbers(true);
  chart.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  chart.legend()->setAlignment(Qt::AlignBottom);
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  auto* billedSet = new QBarSet("請求額");
  auto* paidSet = new QBarSet("入金額");
  auto* outstanding = new QLineSeries();
  outstanding->setName("月末未収残高");
  QStringList months;
  qreal lowest = 0, highest = 0;
  for (int i = 0; i < summary_.size(); ++i) {
    const MonthFigures& m = summary_[i];
    *billedSet << chartValue(m.billedTotal);
    *paidSet << chartValue(m.paid);
    outstanding->append(i, chartValue(m.outstanding));
    months << shortMonthLabel(m.month, onPaper);
    for (qreal value : {chartValue(m.billedTotal), chartValue(m.paid), chartValue(m.outstanding)}) {
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
  }
  auto* bars = new QBarSeries();
  bars->append(billedSet);
  bars->append(paidSet);
  chart.addSeries(bars);
  chart.addSeries(outstanding);

  auto* monthAxis = new QBarCategoryAxis();
  monthAxis->append(months);
  auto* yenAxis = new QValueAxis();
  yenAxis->setLabelFormat("%.0f");
  yenAxis->setTitleText("円");
  yenAxis->setRange(lowest, highest > 0 ? highest * 1.1 : 1);
  yenAxis->applyNiceNumbers();
  chart.addAxis(monthAxis, Qt::AlignBottom);
  chart.addAxis(yenAxis, Qt::AlignLeft);
  for (QAbstractSeries* series : chart.series()) {
    series->attachAxis(monthAxis);
    series->attachAxis(yenAxis);
  }
  chart.setTitle("月次集計 (" +
                 monthText(summary_.isEmpty() ? listMonth_ : summary_.first().month, onPaper) +
                 "〜" + monthText(listMonth_, onPaper) + ")");
}
