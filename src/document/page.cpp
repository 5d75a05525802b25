/*
 * Draws texts, rules, boxes, pictures and tables measured in millimetres on a paged device, and
 * carries long tables over to further pages. Page turns millimetres into device units with one
 * scale and sets the font or pen that a text, line or box needs at each call, so those calls do
 * not depend on what was drawn before. Pages makes one Page and uses it for every sheet. Its
 * flowTable lets DrawTableRows draw the rows that fit, then calls newPage, which runs the page
 * start callback, and goes on below what that drew.
 */
#include "document/document.h"

#include <QFont>
#include <QHash>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace document {

namespace {

// Shrinking stops at this size, even if the text is still wider than its box.
constexpr double kSmallestPoints = 5.0;

QFont MakeFont(Face face, double points, bool bold) {
  QFont font(FontFamily(face));
  font.setPointSizeF(points);
  font.setBold(bold);
  // Kerning and hinting make nothing better on paper and slow every text down.
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// A page draws the same few styles thousands of times: each font is made
// once per thread.
// Its key: the face, the size in hundredths of a point and boldness.
qint64 FontKey(const TextStyle& style, double points) {
  // The factor keeps face and boldness clear of the size: face value 1, bold, 10.5 points gives (1
  // * 2 + 1) * 1000000 + 1050 = 3001050.
  return (qint64(style.face) * 2 + (style.bold ? 1 : 0)) * 1000000 + qint64(std::lround(points * 100));
}

// The reference points into the cache, where a later insert may move the entries: use it at once,
// do not keep it.
const QFont& FontFor(const TextStyle& style, double points) {
  thread_local QHash<qint64, QFont> fonts;
  const qint64 key = FontKey(style, points);
  auto it = fonts.find(key);
  if (it == fonts.end()) it = fonts.insert(key, MakeFont(style.face, points, style.bold));
  return *it;
}

// The width of a text in a font on the painter's device, in device units.
// Pages repeat the same texts (amounts, dates, names of providers)
// thousands of times: each is measured once per thread and resolution, a
// bounded cache.
double AdvanceOf(QPainter& painter, const TextStyle& style, const QString& text) {
  thread_local QHash<QPair<qint64, QString>, double> widths;
  const qint64 dpi = painter.device() ? painter.device()->logicalDpiX() : 0;
  const QPair<qint64, QString> key(FontKey(style, style.points) * 100000 + dpi, text);
  auto it = widths.constFind(key);
  if (it != widths.cend()) return *it;
  if (widths.size() > 50000) widths.clear();
  // This measures with the font now set on the painter, not with `style`. The caller must first
  // set the style's full-size font, as Page::text does, or a wrong width stays cached under this
  // key.
  const double width = painter.fontMetrics().horizontalAdvance(text);
  widths.insert(key, width);
  return width;
}

}  // namespace

Page::Page(QPainter& painter, double deviceUnitsPerMm, QSizeF sizeMm)
    : painter_(painter), unitsPerMm_(deviceUnitsPerMm), size_(sizeMm) {}

QRectF Page::toDevice(const QRectF& box) const {
  return QRectF(box.x() * unitsPerMm_, box.y() * unitsPerMm_, box.width() * unitsPerMm_,
                box.height() * unitsPerMm_);
}

double Page::textWidth(const QString& text, const TextStyle& style) const {
  QFontMetricsF metrics(FontFor(style, style.points), painter_.device());
  return metrics.horizontalAdvance(text) / unitsPerMm_;
}

void Page::text(const QRectF& box, const QString& text, const TextStyle& style) {
  if (text.isEmpty()) return;
  painter_.setFont(FontFor(style, style.points));
  if (style.shrinkToFit) {
    // A 10 point text 37 mm wide in a 30 mm box gives 10 * 30 / 37 = 8.1, which is floored to 8.0
    // points.
    const double width = AdvanceOf(painter_, style, text) / unitsPerMm_;
    if (width > box.width() && width > 0) {
      // Quarter points, rounded down: a few sizes serve every long text.
      const double fitting = std::floor(style.points * box.width() / width * 4) / 4;
      painter_.setFont(FontFor(style, std::max(kSmallestPoints, fitting)));
    }
  }
  painter_.setPen(Qt::black);
  painter_.drawText(toDevice(box), int(style.align) | Qt::TextSingleLine, text);
}

void Page::paragraph(const QRectF& box, const QString& text, const TextStyle& style) {
  if (text.isEmpty()) return;
  painter_.setFont(FontFor(style, style.points));
  painter_.setPen(Qt::black);
  QTextOption option(style.align);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  painter_.drawText(toDevice(box), text, option);
}

void Page::line(QPointF from, QPointF to, double widthMm) {
  painter_.setPen(QPen(Qt::black, widthMm * unitsPerMm_));
  painter_.drawLine(from * unitsPerMm_, to * unitsPerMm_);
}

void Page::box(const QRectF& box, double lineWidthMm, const QColor& fill) {
  const QRectF device = toDevice(box);
  // The fill goes first and the brush is cleared after it, so that drawRect adds only the outline
  // on top.
  if (fill.alpha() > 0) painter_.fillRect(device, fill);
  painter_.setPen(QPen(Qt::black, lineWidthMm * unitsPerMm_));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(device);
}

void Page::fill(const QRectF& box, const QColor& color) {
  painter_.fillRect(toDevice(box), color);
}

void Page::image(const QRectF& box, const QImage& image) {
  // The image is stretched to the box; its proportions are kept only if the box has the same ones.
  painter_.drawImage(toDevice(box), image);
}

void Page::picture(const QRectF& box,
                   const std::function<void(QPainter&, const QRectF&)>& draw) {
  // `draw` gets the bare painter and may change its state: the clip and those changes end with
  // restore().
  painter_.save();
  const QRectF device = toDevice(box);
  painter_.setClipRect(device);
  draw(painter_, device);
  painter_.restore();
}

double Table::width() const {
  double sum = 0;
  for (const TableColumn& column : columns) sum += column.widthMm;
  return sum;
}

namespace {

constexpr double kCellPaddingMm = 1.5;
const QColor kHeaderShade(232, 232, 232);

void DrawRowTexts(Page& page, const Table& table, const QStringList& texts, double left, double y,
                  TextStyle style, bool isHeader) {
  double x = left;
  for (int c = 0; c < table.columns.size(); ++c) {
    const TableColumn& column = table.columns[c];
    style.align = (isHeader ? Qt::AlignHCenter : column.align) | Qt::AlignVCenter;
    const QRectF cell(x + kCellPaddingMm, y, column.widthMm - 2 * kCellPaddingMm,
                      table.rowHeightMm);
    // A row with fewer texts than columns leaves its last cells blank.
    if (c < texts.size()) page.text(cell, texts[c], style);
    x += column.widthMm;
  }
}

void DrawColumnRules(Page& page, const Table& table, double left, double top, double bottom) {
  double x = left;
  page.line({x, top}, {x, bottom}, 0.25);
  for (const TableColumn& column : table.columns) {
    x += column.widthMm;
    page.line({x, top}, {x, bottom}, 0.25);
  }
}

}  // namespace

int DrawTableRows(Page& page, const Table& table, double left, double top, double bottom,
                  int firstRow, double* endY) {
  const double right = left + table.width();
  double y = top;
  page.line({left, y}, {right, y}, 0.3);
  if (table.header) {
    // The shade must come before the titles and rules, which it would otherwise cover.
    page.fill(QRectF(left, y, table.width(), table.rowHeightMm), kHeaderShade);
    QStringList titles;
    for (const TableColumn& column : table.columns) titles << column.title;
    DrawRowTexts(page, table, titles, left, y, table.style, true);
    y += table.rowHeightMm;
    page.line({left, y}, {right, y}, 0.3);
  }
  int row = firstRow;
  // The tolerance admits a row that ends exactly at `bottom` despite rounding in the summed
  // heights. `row` counts within the whole table, so totalRows also holds on continuation pages.
  for (; row < table.rows.size() && y + table.rowHeightMm <= bottom + 1e-6; ++row) {
    const bool isTotal = table.totalRows.contains(row);
    TextStyle style = table.style;
    if (isTotal) {
      style.bold = true;
      page.line({left, y + 0.6}, {right, y + 0.6}, 0.2);
    }
    DrawRowTexts(page, table, table.rows[row], left, y, style, false);
    y += table.rowHeightMm;
    page.line({left, y}, {right, y}, isTotal ? 0.3 : 0.15);
  }
  // The column rules wait until the last row is drawn, because only then is their lower end known.
  DrawColumnRules(page, table, left, top, y);
  if (endY) *endY = y;
  return row;
}

Pages::Pages(QPagedPaintDevice& device, QPainter& painter) : device_(device), painter_(painter) {
  // 25.4 mm make an inch: 300 dpi gives about 11.8 units per mm.
  const double unitsPerMm = device.logicalDpiX() / 25.4;
  page_ = std::make_unique<Page>(
      painter, unitsPerMm,
      QSizeF(device.width() / unitsPerMm, device.height() * 25.4 / device.logicalDpiY()));
}

Pages::~Pages() = default;

void Pages::setPageStart(std::function<double(Page&, int)> pageStart) {
  pageStart_ = std::move(pageStart);
}

void Pages::newPage() {
  device_.newPage();
  ++number_;
  // The callback draws the top of the new page and returns the y where the content may begin.
  pageTop_ = pageStart_ ? pageStart_(*page_, number_) : 0;
}

double Pages::flowTable(const Table& table, double top, double left) {
  const double headerHeight = table.header ? table.rowHeightMm : 0;
  int row = 0;
  double y = top;
  bool freshPage = false;
  for (;;) {
    // Header and one row must fit together, so no header stands alone at the foot of a page. With
    // both 6.5 mm high on a 267 mm page, y = 250 needs 263 and draws here; y = 255 needs 268 and
    // moves to a new page first.
    const bool roomForOneRow = y + headerHeight + table.rowHeightMm <= page_->height() + 1e-6;
    if (roomForOneRow || freshPage) {
      double end = y;
      const int next = DrawTableRows(*page_, table, left, y, page_->height(), row, &end);
      // Done, or a row taller than a whole page: stop rather than loop.
      if (next >= table.rows.size() || (next == row && freshPage)) return end;
      row = next;
    }
    newPage();
    y = pageTop_;
    freshPage = true;
  }
}

}  // namespace document
