#pragma once
// The cells behind a ListGrid.  Rows and columns are counted from 0 here;
// ListGrid turns its 1-based numbers into these.
//
// Cells are stored per row, each as empty, text or money, so that a list of
// ten thousand rows stays small and loads quickly.  Formula columns store
// nothing: their value is worked out whenever it is read.
//
// While a batch is open (the grid's redraw switch is off) the model sends no
// per-cell signals: the first change of the row structure starts a model
// reset, plain cell changes only widen a dirty rectangle, and endBatch()
// announces everything at once.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <optional>
#include <variant>
#include <vector>

#include "grid/list_grid.h"

// What a formula cell shows when its sum is past the range of money.
inline const QString kFormulaOutOfRangeText = QStringLiteral("#NUM!");

class ListGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListGridModel(QObject* parent = nullptr);

  void setColumns(const QList<ColumnSpec>& columns);
  const ColumnSpec& column(int col) const;
  int columnCountTotal() const { return static_cast<int>(columns_.size()); }
  // Column of an ID (case-insensitive), -1 when none.
  int columnOfId(const QString& id) const;
  bool isFormula(int col) const;
  bool isEditable(int col) const;

  int rowCountTotal() const { return static_cast<int>(rows_.size()); }
  // Virtual so that a model holding a record per row keeps its records in
  // step with the rows, whoever changes them.
  virtual void setRowCountTotal(int rows);
  virtual void deleteRows(int first, int count);

  // The cell as code reads it: money as plain decimal text, "" when empty.
  QString cellText(int row, int col) const;
  // Money and formula cells: the amount; empty when the cell is empty.
  std::optional<Money> cellMoney(int row, int col) const;
  double cellNumber(int row, int col) const;
  // The cell as the grid shows it: money with digit grouping, "" for a tick.
  QString displayText(int row, int col) const;
  // Converts the value to the column's kind; false when it cannot be stored.
  bool setCell(int row, int col, const QVariant& value);

  bool isRowHidden(int row) const;
  void setRowHidden(int row, bool hidden);
  std::int32_t rowData(int row) const;
  void setRowData(int row, std::int32_t data);
  // One cell of an editable column locked (or unlocked again) in one row.
  void setCellLocked(int row, int col, bool locked);
  // A marked row is drawn on a warning colour and shows its note as the
  // tooltip of every cell; an empty note removes the mark.
  QString rowMark(int row) const;
  void setRowMark(int row, const QString& note);

  void beginBatch();
  // Ends the batch; true when the rows were reset (views lose their state).
  bool endBatch();
  bool inBatch() const { return batching_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  using Cell = std::variant<std::monostate, QString, Money>;
  struct Row {
    std::vector<Cell> cells;   // filled up to the last written column
    std::int32_t data = 0;
    bool hidden = false;
    QList<int> lockedCols;     // editable columns that take no typing in this row
    QString mark;
  };
  struct Term {
    int col;
    int sign;
  };

  bool inRange(int row, int col) const;
  const Cell* cellAt(int row, int col) const;
  Money formulaValue(int row, int col, int depth = 0) const;
  std::optional<Money> formulaResult(int row, int col) const;
  Money termValue(int row, int col, int depth) const;
  void cellsChanged(int row, int col);
  void structureChanging();

  QList<ColumnSpec> columns_;
  QHash<QString, int> columnOfId_;                 // upper-case ID -> column
  std::vector<std::vector<Term>> formulas_;        // per column; empty: none
  std::vector<std::vector<int>> dependents_;       // formula columns using a column
  std::vector<Row> rows_;

  bool batching_ = false;
  bool resetOpen_ = false;
  int dirtyTop_ = -1, dirtyBottom_ = -1, dirtyLeft_ = -1, dirtyRight_ = -1;
};

