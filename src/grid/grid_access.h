#pragma once
// Reading and writing a list grid's cells by column ID.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "core/money.h"

class ListGrid;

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
