/*
 * Looks up a column by its ID and then reads or writes the cell by position, with rows and columns
 * counted from 1.
 */
#include "grid/grid_access.h"

#include "grid/list_grid.h"

QString GetCellTextByID(const ListGrid& grid, const QString& columnId, std::int32_t row) {
  const int col = grid.colFromId(columnId);
  // The grid adds 1 to the model's column index, so 0 or less is no column.
  if (row > grid.maxRows() || col > grid.maxCols() || col <= 0) return {};
  return GetCellText(grid, col, row);
}

QString GetCellText(const ListGrid& grid, std::int32_t col, std::int32_t row) {
  return grid.cellText(col, row);
}

bool SetCellTextByID(ListGrid& grid, const QString& columnId, std::int32_t row,
                     const QVariant& value) {
  const int col = grid.colFromId(columnId);
  if (row > grid.maxRows() || col > grid.maxCols() || col <= 0) return false;
  return grid.setCellValue(col, row, value);
}
