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

#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "screens/arrears/arrears_window.h"

namespace {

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
  summaryModel_ = new SummaryListModel;
  summaryList_->setListModel(summaryModel_);
  summaryList_->setColumns(SummaryColumns());
  summaryChart_ = new QChart();
  chartView_ = new QChartView(summaryChart_, page);
  chartView_->setRenderHint(QPainter::Antialiasing);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summaryList_, 2);
  layout->addWidget(chartView_, 3);
}

void ArrearsWindow::showSummary() {
  {
    RedrawOff redrawOff(*summaryList_);
    summaryModel_->setMonths(summary_);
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
