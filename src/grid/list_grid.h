#pragma once
// The list grid every screen shows its rows in: a spreadsheet-like table on
// Qt's model/view.  Rows and columns are numbered from 1; columns are
// described once per screen and addressed by their column ID.

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <cstdint>

#include "core/money.h"

class CellDelegate;
class ListGridModel;

enum class CellKind { Text, Money, Check };

// A row formula: the sum of terms, each a column ID with its sign (+1/-1).
// Empty cells count as 0.
struct FormulaTerm {
  QString columnId;
  int sign = 1;
};

struct ColumnSpec {
  QString id;               // column ID; may be empty
  QString header;           // header text; may be empty
  double widthChars = 0;    // width in characters of the grid's font; 0: default
  bool hidden = false;
  bool locked = false;
  CellKind kind = CellKind::Text;
  Money limit = kCellMoneyLimit;   // money cells: permitted range is ±limit
  bool wholeYen = true;            // money cells: the editor refuses a fraction
  QList<FormulaTerm> formula;      // non-empty: the grid computes the cell
};

// The two kinds of column every list is made of.
inline ColumnSpec TextColumn(const QString& id, const QString& header, double widthChars = 0,
                             bool hidden = false, bool locked = true) {
  ColumnSpec column;
  column.id = id;
  column.header = header;
  column.widthChars = widthChars;
  column.hidden = hidden;
  column.locked = locked;
  return column;
}

inline ColumnSpec MoneyColumn(const QString& id, const QString& header, bool locked = true) {
  ColumnSpec column;
  column.id = id;
  column.header = header;
  column.kind = CellKind::Money;
  column.locked = locked;
  return column;
}

class ListGrid : public QTableView {
  Q_OBJECT
 public:
  explicit ListGrid(QWidget* parent = nullptr);
  ~ListGrid() override;

  // Shows a screen's own model (a RowListModel over its typed rows) in place
  // of the plain cells; the grid takes it over.  Done before setColumns.
  void setListModel(ListGridModel* model);

  void setColumns(const QList<ColumnSpec>& columns);
  const ColumnSpec& columnSpec(int col) const;

  // Row count: a larger count appends empty rows, a smaller one drops rows
  // from the end, 0 empties the grid.
  int maxRows() const;
  void setMaxRows(int rows);
  int maxCols() const;

  // The current cell, used by the current-cell operations; independent of
  // the cursor (the active cell).
  void setRow(int row);
  void setCol(int col);
  int row() const;
  int col() const;
  QString colId() const;
  void setValue(const QVariant& value);   // number, text or date
  QString text() const;
  void setText(const QString& text);
  bool rowHidden() const;
  void setRowHidden(bool hidden);

  // Column number of an ID, 0 when no column has it.
  int colFromId(const QString& id) const;

  QString cellText(int col, int row) const;   // money: plain "-1500"; empty: ""
  bool setCellValue(int col, int row, const QVariant& value);
  double cellFloat(int col, int row) const;

  void setRowData(int row, std::int32_t data);
  std::int32_t rowData(int row) const;
  // Locks one cell of an editable column: it shows its text, takes no typing.
  void setCellLocked(int col, int row, bool locked);

  // A row that needs the user's attention: drawn on a warning colour, its
  // note the tooltip of its cells.  An empty note removes the mark.
  void setRowMark(int row, const QString& note);
  QString rowMark(int row) const;

  // Removes the rows' contents and moves the rows below up; the row count
  // stays, empty rows appear at the end.
  void deleteRows(int firstRow, int count);

  int activeRow() const;
  int activeCol() const;
  void setActiveCell(int col, int row);

  // Redraw off: changes are not painted until it is switched on again.
  void setRedraw(bool on);
  bool redraw() const;

  // Writes the whole grid as an Excel 97-2003 workbook.  On failure returns
  // false and, when `error` is given, says why.
  bool exportToExcel(const QString& path, const QString& logFile, QString* error = nullptr);

 signals:
  // Editing of a cell ended (mode 0) or started (mode 1); changed is true
  // when the user changed the cell's content.
  void editModeChanged(int col, int row, int mode, bool changed);
  // A cell was picked with a double-click (locked cells too), or with F2 on
  // a cell that cannot be typed into.
  void cellPicked(int col, int row);
  // Text was typed on a cell that takes no typing; the screen may say why.
  void typedIntoUneditableCell(int col, int row);

  // ... the implementation adds what it needs below.

 public:
  ListGridModel* gridModel() const { return model_; }
  // A cell editor is open.
  bool isEditing() const { return state() == EditingState; }
  // Ends an open cell editor, keeping what it holds (editModeChanged follows).
  // An amount the cell cannot take is refused instead: the editor stays open
  // with the user's text and says why, and the result is false.
  bool commitOpenEditor();
  // The open cell editor's text; empty without an open editor.
  QString openEditorText() const;
  // What an open editor's cell asks for when it holds an amount the cell
  // refuses, for a message; empty when no editor is open or it holds an
  // acceptable text.
  QString openEditorRefusal() const;
  // Typing on a cell that cannot be edited does not jump to another row;
  // typedIntoUneditableCell tells the screen instead.
  void keyboardSearch(const QString& search) override;
  // Every shown column whose texts do not fit widens to its widest text of
  // the shown rows; none becomes narrower than its set width.  Done after
  // every load (a batch of changes that reset the rows); a double-click on
  // a header's edge fits that one column to its texts and header.
  void fitColumnsToTexts();
  // The width that shows every text of the column's shown rows whole (all
  // rows, not only those on screen).
  int sizeHintForColumn(int column) const override;
  // Note: QTableView::isRowHidden() shows what the view hides; while redraw
  // is off it lags behind the rows' own flags.  Code reads rowHidden().
  //
  // Hidden rows cannot be seen, so nothing is typed into them: the cursor
  // leaves a row when it is hidden (or is never put on one), and an editor is
  // neither opened nor committed there.

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void commitData(QWidget* editor) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct CellPos {
    int col = 0;
    int row = 0;
  };

  void onEditorOpened(QWidget* editor, const QModelIndex& index);
  void moveActive(CursorAction action);
  // Ends an open cell editor whatever it holds: what the cell can take is
  // kept, anything else is dropped (the list is about to change under it).
  void finishOpenEditor();
  bool pickUneditableCurrentCell();
  void toggleCheck(const QModelIndex& index);
  void applyColumnLayout();
  void applyRowHeight();
  void syncHiddenRows();
  int nearestShownRow(int row) const;
  void keepCursorOnShownRow();
  int columnWidthPixels(const ColumnSpec& spec) const;
  int cellTextPadding() const;
  int widestTextPixels(int c) const;
  int widestAmountPixels(int c) const;

  ListGridModel* model_;
  CellDelegate* delegate_;
  CellPos current_;          // the current cell of the current-cell operations
  bool redraw_ = true;
  CellPos activeWhileOff_;   // the active cell while redraw is off
  QPoint scrollWhileOff_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex editIndex_;
  QString textBeforeEdit_;
};
