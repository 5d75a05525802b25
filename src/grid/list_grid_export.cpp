// The grid's own export: every row and column as they stand, hidden ones
// marked hidden, a header row with the header texts on top.
#include <QDateTime>
#include <QFile>
#include <QHeaderView>

#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "grid/xls_writer.h"

namespace {

// Adds one UTF-8 line per export, holding either OK or the reason it failed. A log that cannot be
// opened is passed over silently, so logging never changes the result of the export.
void appendLog(const QString& logFile, const QString& path, bool ok, const QString& reason) {
  QFile log(logFile);
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  const QString line = QDateTime::currentDateTime().toString("yyyy/MM/dd HH:mm:ss") + ' ' + path +
                       ": " + (ok ? QString("OK") : reason) + '\n';
  log.write(line.toUtf8());
}

}  // namespace

bool ListGrid::exportToExcel(const QString& path, const QString& logFile, QString* error) {
  const int rows = model_->rowCountTotal();
  const int cols = model_->columnCountTotal();
  QString reason;
  bool ok = false;
  // The header takes a sheet row of its own, hence the extra 1 in the comparison.
  if (rows + 1 > XlsWriter::kMaxRows) {
    reason = QString("行数が多すぎます（Excel 97-2003形式は見出しを含めて%1行まで）。").arg(XlsWriter::kMaxRows);
  } else if (cols > XlsWriter::kMaxCols) {
    reason = QString("列数が多すぎます（Excel 97-2003形式は%1列まで）。").arg(XlsWriter::kMaxCols);
  } else {
    XlsWriter writer;
    // Pixels are divided by this to give widths in characters; the lower bound of 1 keeps a font
    // that reports 0 from causing a division by zero.
    const double charWidth = std::max(1, fontMetrics().averageCharWidth());
    for (int c = 0; c < cols; ++c) {
      const ColumnSpec& spec = model_->column(c);
      // Qt reports a width of 0 for a hidden column, so its width is worked out from the spec
      // instead.
      const int pixels = isColumnHidden(c) ? columnWidthPixels(spec) : columnWidth(c);
      writer.setColumn(c, pixels / charWidth, isColumnHidden(c));
      if (!spec.header.isEmpty()) writer.writeText(0, c, spec.header, XlsWriter::Style::Header);
    }
    for (int r = 0; r < rows; ++r) {
      // Grid row r lands on sheet row r + 1, below the header. The flag comes from the model
      // because the view's own hiding lags while redraw is off.
      if (model_->isRowHidden(r)) writer.setRowHidden(r + 1, true);
      for (int c = 0; c < cols; ++c) {
        // Amounts go out as numbers, not text. An empty money cell or a formula out of range has
        // no amount, so its sheet cell is left unwritten.
        if (model_->column(c).kind == CellKind::Money || model_->isFormula(c)) {
          if (const std::optional<Money> amount = model_->cellMoney(r, c))
            writer.writeNumber(r + 1, c, amount->toDouble(), XlsWriter::Style::Amount);
          continue;
        }
        const QString text = model_->cellText(r, c);
        if (!text.isEmpty()) writer.writeText(r + 1, c, text, XlsWriter::Style::Text);
      }
    }
    ok = writer.save(path, &reason);
  }
  if (!logFile.isEmpty()) appendLog(logFile, path, ok, reason);
  if (!ok && error) *error = reason;
  return ok;
}
