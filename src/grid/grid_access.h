#pragma once
// Reading and writing a list grid's cells by column ID.

#include <QString>
#include <QVariant>
#include <cstdint>

class ListGrid;

// The cell's text, "" when the row or the column is out of range.
QString GetCellTextByID(const ListGrid& grid, const QString& columnId, std::int32_t row);
QString GetCellText(const ListGrid& grid, std::int32_t col, std::int32_t row);
// False when the row or the column is out of range or the write failed.
bool SetCellTextByID(ListGrid& grid, const QString& columnId, std::int32_t row,
                     const QVariant& value);
