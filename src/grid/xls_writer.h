#pragma once
// Writes an Excel 97-2003 workbook (.xls: BIFF8 records in an OLE2 compound
// file) with one sheet of text and number cells, column widths, and hidden
// rows and columns.  Rows and columns count from 0 here.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

class XlsWriter {
 public:
  // Cell looks: General; Text ("@", keeps "0001" as typed); Header (bold,
  // centred text); Amount ("#,##0": grouping, minus sign for negatives).
  enum class Style { General, Text, Header, Amount };

  static constexpr int kMaxRows = 65536;
  static constexpr int kMaxCols = 256;
  static constexpr int kMaxTextLength = 32767;   // Excel's limit for one cell

  explicit XlsWriter(QString sheetName = "Sheet1");

  // False when the row or column lies beyond what a BIFF8 sheet holds.
  bool setColumn(int col, double widthChars, bool hidden);
  bool setRowHidden(int row, bool hidden);
  // Text longer than kMaxTextLength is cut there.
  bool writeText(int row, int col, const QString& text, Style style = Style::Text);
  bool writeNumber(int row, int col, double value, Style style = Style::Amount);

  // The workbook's "Workbook" stream: the BIFF8 records.
  QByteArray workbookStream() const;
  // The whole .xls file as bytes.
  QByteArray fileBytes(QString* error = nullptr) const;
  // Writes the file through a temporary file in the same folder, so that a
  // failure leaves any earlier file of that name untouched.
  bool save(const QString& path, QString* error = nullptr) const;

 private:
  struct CellEntry {
    int row;
    int col;
    Style style;
    bool isText;
    double number;
    int sstIndex;
  };
  struct ColumnEntry {
    double widthChars;
    bool hidden;
  };

  int sstIndexOf(const QString& text);
  std::vector<CellEntry> sortedCells() const;
  QByteArray globalsStream(int textCells, int* sheetOffsetPos) const;
  QByteArray sheetStream(const std::vector<CellEntry>& cells) const;
  void appendSst(QByteArray& stream, int textCells) const;

  QString sheetName_;
  std::vector<CellEntry> cells_;
  std::map<int, ColumnEntry> columns_;
  std::set<int> hiddenRows_;
  QStringList strings_;
  QHash<QString, int> stringIndex_;
};
