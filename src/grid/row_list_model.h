#pragma once
// A list grid's model over a screen's typed rows.  Each row keeps the record
// it was made from beside the cells the grid shows, so that a screen reads a
// row's patient, amounts and keys from its record, never back out of a
// cell's text.  `Column` is the screen's enum of its columns, numbered in
// their order from 0.
//
// Rows are numbered as the grid numbers them, from 1.  The records follow
// every change of the rows, whether it comes through the model or the grid.

#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "grid/list_grid_model.h"

template <typename Record, typename Column>
class RowListModel : public ListGridModel {
 public:
  using ListGridModel::ListGridModel;

  static int columnIndex(Column column) { return static_cast<int>(column); }
  // The column's number in the grid's own numbering, from 1.
  static int gridColumn(Column column) { return columnIndex(column) + 1; }

  // The rows, one per record, each shown by showRecord.
  void setRecords(std::vector<Record> records) {
    setRowCountTotal(0);
    setRowCountTotal(static_cast<int>(records.size()));
    records_ = std::move(records);
    for (int row = 1; row <= recordCount(); ++row) showRecord(row);
  }
  // Appends a row for the record; returns its row number.
  int appendRecord(Record record) {
    setRowCountTotal(rowCountTotal() + 1);
    records_.back() = std::move(record);
    showRecord(recordCount());
    return recordCount();
  }
  void removeRecord(int row) {
    deleteRows(row - 1, 1);
    setRowCountTotal(rowCountTotal() - 1);
  }

  int recordCount() const { return static_cast<int>(records_.size()); }
  const Record& record(int row) const { return records_.at(row - 1); }
  Record& record(int row) { return records_.at(row - 1); }
  const std::vector<Record>& records() const { return records_; }

  // Writes the value into the row's cell of the column; false when the cell
  // cannot take it.
  bool show(int row, Column column, const QVariant& value) {
    return setCell(row - 1, columnIndex(column), value);
  }
  // The amount a money or formula cell holds as stored (what was typed into
  // it, or what the formula gives); nothing when empty.
  std::optional<Money> amount(int row, Column column) const {
    return cellMoney(row - 1, columnIndex(column));
  }
  QString text(int row, Column column) const { return cellText(row - 1, columnIndex(column)); }

  void setRowCountTotal(int rows) override {
    ListGridModel::setRowCountTotal(rows);
    records_.resize(rowCountTotal());
  }
  void deleteRows(int first, int count) override {
    const int total = rowCountTotal();
    ListGridModel::deleteRows(first, count);
    if (first < 0 || first >= total || count <= 0) return;
    const int removed = std::min(count, total - first);
    records_.erase(records_.begin() + first, records_.begin() + first + removed);
    records_.resize(total);
  }

 protected:
  // Writes the row's record into its cells.
  virtual void showRecord(int row) = 0;

 private:
  std::vector<Record> records_;
};
