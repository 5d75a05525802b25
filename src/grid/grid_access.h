#pragma once
// Reading and writing a list grid by column ID, and filling it from a query.

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "core/money.h"

class ListGrid;

// Appends the query's rows below the grid's rows, matching fields to columns
// by column ID (case-insensitive).  `keyField` names the field whose value
// becomes each row's row data ("" for none).  `byColumn` walks the grid's
// columns (true) or the query's fields (false).  A null query appends
// nothing.  Returns the number of rows appended, 0 when the load failed.
std::int32_t LoadRecordsetToGrid(ListGrid& grid, QSqlQuery* query, const QString& keyField,
                                 bool byColumn);

// The cell's text, "" when the row or the column is out of range.
QString GetCellTextByID(const ListGrid& grid, const QString& columnId, std::int32_t row);
QString GetCellText(const ListGrid& grid, std::int32_t col, std::int32_t row);
// False when the row or the column is out of range or the write failed.
bool SetCellTextByID(ListGrid& grid, const QString& columnId, std::int32_t row,
                     const QVariant& value);

// Deletes the row and lowers the row count by one: the rows below move up and
// no empty row is left at the end.
void RemoveGridRow(ListGrid& grid, std::int32_t row);

// The amount a cell's text holds, read as typed amounts are read; nothing when
// the text is not a number or the row or the column is out of range.
std::optional<Money> CellMoney(const ListGrid& grid, const QString& columnId, std::int32_t row);
