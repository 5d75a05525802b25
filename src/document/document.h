#pragma once
// Printed documents: A4 portrait pages described once and drawn either into a
// PDF file or onto paper through the print preview.  Knows pages, text, lines,
// boxes, tables and pictures; nothing of what a document says.
//
// Usage:
//
//   document::DrawDocument draw = [&](document::Pages& pages) {
//     for (int i = 0; i < patients.size(); ++i) {
//       if (i > 0) pages.newPage();                 // the earlier page is written and dropped
//       document::Page& page = pages.page();        // millimetres inside the margins
//       page.text({0, 0, page.width(), 12}, "請求書", {.points = 18, .align = Qt::AlignCenter});
//       page.line({0, 14}, {page.width(), 14});
//       document::Table table{.columns = {{"品目", 120}, {"金額", 60, Qt::AlignRight}}};
//       table.rows.append(QStringList{"介護保険 利用者負担額", "12,340円"});
//       double y = pages.flowTable(table, 20);     // breaks to new pages when it must
//       progress.setDone(i + 1);
//       progress.throwIfCancelled();                // cancelled: nothing is kept
//     }
//     return true;
//   };
//   document::Outcome written = document::WritePdf("/path/x.pdf", "請求書", draw);
//   document::Outcome printed = PrintWithPreview(window, "請求書", draw);  // platform/print_preview.h
//
// The drawing function may run more than once (the preview draws again when
// the user changes its view), so it must not consume its input.  A chart or
// any other QPainter drawing goes in through Page::picture.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPageLayout;
class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace document {

enum class Face { Gothic, Mincho };

struct TextStyle {
  double points = 10.0;
  Face face = Face::Gothic;
  bool bold = false;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  // A text wider than its box is drawn smaller (down to 5 points) instead of
  // being cut.
  bool shrinkToFit = true;
};

// One page.  Coordinates and sizes are millimetres from the top left corner
// of the printable area inside the margins.
class Page {
 public:
  Page(QPainter& painter, double deviceUnitsPerMm, QSizeF sizeMm);

  double width() const { return size_.width(); }
  double height() const { return size_.height(); }

  // One line of text in a box, aligned as the style says.
  void text(const QRectF& box, const QString& text, const TextStyle& style = {});
  // Several lines, wrapped at the box's width.
  void paragraph(const QRectF& box, const QString& text, const TextStyle& style = {});
  void line(QPointF from, QPointF to, double widthMm = 0.2);
  void box(const QRectF& box, double lineWidthMm = 0.2, const QColor& fill = Qt::transparent);
  void fill(const QRectF& box, const QColor& color);
  void image(const QRectF& box, const QImage& image);
  // Any drawing of its own (a chart): `draw` gets the painter and the box in
  // the painter's device units.  The painter's state is restored afterwards.
  void picture(const QRectF& box,
               const std::function<void(QPainter& painter, const QRectF& deviceBox)>& draw);
  // The width in millimetres a text takes in a style (without shrinking).
  double textWidth(const QString& text, const TextStyle& style) const;

  QPainter& painter() { return painter_; }
  QRectF toDevice(const QRectF& box) const;

 private:
  QPainter& painter_;
  double unitsPerMm_;
  QSizeF size_;
};

struct TableColumn {
  QString title = {};
  double widthMm = 30;
  Qt::Alignment align = Qt::AlignLeft;
};

// A simple ruled table: a shaded header row and rows of texts.  Amount
// columns take Qt::AlignRight.
struct Table {
  QList<TableColumn> columns = {};
  QList<QStringList> rows = {};
  double rowHeightMm = 7.0;
  TextStyle style = {.points = 9.5};
  bool header = true;
  // Rows that are totals: drawn bold with a double line above.
  QList<int> totalRows = {};

  double width() const;
};

// Draws rows of a table from `firstRow` down from `top`, as many as fit above
// `bottom`, with the header on top.  Returns the index of the first row not
// drawn; `endY` receives the y below the last row drawn.
int DrawTableRows(Page& page, const Table& table, double left, double top, double bottom,
                  int firstRow, double* endY);

// The pages of one document, drawn one at a time.
class Pages {
 public:
  explicit Pages(QPagedPaintDevice& device, QPainter& painter);
  ~Pages();

  Page& page() { return *page_; }
  int pageNumber() const { return number_; }
  // Ends the current page and starts a blank one.
  void newPage();
  // Called on every page started after the first (by newPage or flowTable),
  // to draw a running head; returns the y where content may start.
  void setPageStart(std::function<double(Page& page, int pageNumber)> pageStart);
  // Draws a whole table from y = top, going on to new pages with the header
  // repeated as often as needed.  Returns the y below its last row.
  double flowTable(const Table& table, double top, double left = 0);

 private:
  QPagedPaintDevice& device_;
  QPainter& painter_;
  std::unique_ptr<Page> page_;
  int number_ = 1;
  double pageTop_ = 0;
  std::function<double(Page&, int)> pageStart_;
};

// Draws every page; returns false when it stopped early (cancelled).  A
// WorkCancelled thrown from it (Progress::throwIfCancelled) stops it the same
// way.
using DrawDocument = std::function<bool(Pages& pages)>;

struct Outcome {
  enum Status { Done, Cancelled, Failed };
  Status status = Failed;
  QString message;  // why it failed, for the user
  int pages = 0;
  bool ok() const { return status == Done; }
};

// The family names of the Japanese fonts the pages use: the program's print
// fonts from the "fonts" folder beside it, else the installed IPAex fonts
// under whichever of their names this desktop knows them by.  Looked for
// once, at the first call.
QString FontFamily(Face face);
// Empty when both faces have a font; otherwise a message that says which is
// missing and how to install it.
QString MissingFontMessage();

// Writes the document to `target` through a temporary file beside it, which
// replaces the target only when every page was drawn: a cancel or a failure
// leaves no file behind and an earlier file of that name untouched.
Outcome WritePdf(const QString& target, const QString& title, const DrawDocument& draw);

// The A4 portrait page with its margins that every document is laid on.
QPageLayout A4Layout();

// Draws the whole document onto `device` (a PDF writer or a printer).
Outcome DrawAll(QPagedPaintDevice& device, const DrawDocument& draw);

}  // namespace document
