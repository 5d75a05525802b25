#include "grid/grid_access.h"

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>
#include <optional>

#include "grid/list_grid.h"

namespace {

// Booleans go into cells as "1" and "0", everything else as it comes.
QVariant cellValueOf(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool && !value.isNull()) return QString(value.toBool() ? "1" : "0");
  return value;
}

// The number at the start of the value's text, rounded half to even; nothing
// when it does not fit a 32-bit row data value.
std::optional<std::int32_t> rowDataOf(const QVariant& value) {
  const Money number = LeadingNumber(value.toString());
  std::int64_t whole = number.units() / Money::kScale;
  const std::int64_t rest = number.units() % Money::kScale;
  const std::int64_t half = Money::kScale / 2;
  const int sign = number.units() < 0 ? -1 : 1;
  if (rest * sign > half || (rest * sign == half && whole % 2 != 0)) whole += sign;
  if (whole < INT32_MIN || whole > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(whole);
}

void storeRowData(ListGrid& grid, int row, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return;
  if (const std::optional<std::int32_t> data = rowDataOf(value)) grid.setRowData(row, *data);
}

class FieldIndex {
 public:
  explicit FieldIndex(const QSqlRecord& record) {
    for (int i = 0; i < record.count(); ++i) {
      const QString name = record.fieldName(i).toUpper();
      if (!byName_.contains(name)) byName_.insert(name, i);
    }
  }
  int of(const QString& name) const { return name.isEmpty() ? -1 : byName_.value(name.toUpper(), -1); }

 private:
  QHash<QString, int> byName_;
};

// One grid column after the other: a field that is missing or cannot be read
// leaves only its own cell empty.
void fillRowByColumn(ListGrid& grid, const QSqlQuery& query, const QList<int>& fieldOfColumn,
                     int keyField, int row) {
  for (int c = 1; c <= grid.maxCols(); ++c) {
    grid.setCol(c);
    const int field = fieldOfColumn[c - 1];
    if (field < 0) continue;
    const QVariant value = query.value(field);
    if (!value.isValid() || value.isNull()) continue;
    grid.setValue(cellValueOf(value));
  }
  if (keyField >= 0) storeRowData(grid, row, query.value(keyField));
}

// One result field after the other; any failure ends the load.
bool fillRowByField(ListGrid& grid, const QSqlQuery& query, const QString& keyField, int row) {
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i) {
    const QString name = record.fieldName(i);
    const QVariant value = query.value(i);
    if (!keyField.isEmpty() && name.compare(keyField, Qt::CaseInsensitive) == 0) {
      if (!value.isValid()) return false;
      storeRowData(grid, row, value);
      continue;
    }
    const int col = grid.colFromId(name);
    if (col <= 0) continue;
    if (!value.isValid()) return false;
    if (value.isNull()) continue;
    if (!grid.setCellValue(col, row, cellValueOf(value))) return false;
  }
  return true;
}

}  // namespace

std::int32_t LoadRecordsetToGrid(ListGrid& grid, QSqlQuery* query, const QString& keyField,
                                 bool byColumn) {
  if (!query) return 0;
  if (!query->isActive()) return 0;
  const FieldIndex fields(query->record());
  QList<int> fieldOfColumn;
  for (int c = 1; c <= grid.maxCols(); ++c) fieldOfColumn << fields.of(grid.columnSpec(c).id);
  const int keyFieldIndex = fields.of(keyField);

  std::int32_t count = 0;
  bool hasRow = query->isValid() || query->next();
  while (hasRow) {
    const int row = grid.maxRows() + 1;
    grid.setMaxRows(row);
    grid.setRow(row);
    if (byColumn) {
      fillRowByColumn(grid, *query, fieldOfColumn, keyFieldIndex, row);
    } else if (!fillRowByField(grid, *query, keyField, row)) {
      return 0;
    }
    ++count;
    hasRow = query->next();
  }
  // A fetch error ends next() as quietly as the end of the rows does.
  if (query->lastError().isValid()) return 0;
  return count;
}

QString GetCellTextByID(const ListGrid& grid, const QString& columnId, std::int32_t row) {
  const int col = grid.colFromId(columnId);
  if (row > grid.maxRows() || col > grid.maxCols() || col <= 0) return {};
  return GetCellText(grid, col, row);
}

QString GetCellText(const ListGrid& grid, std::int32_t col, std::int32_t row) {
  return grid.cellText(col, row);
}

void RemoveGridRow(ListGrid& grid, std::int32_t row) {
  grid.deleteRows(row, 1);
  grid.setMaxRows(grid.maxRows() - 1);
}

std::optional<Money> CellMoney(const ListGrid& grid, const QString& columnId, std::int32_t row) {
  const TypedMoney typed = ParseTypedMoney(GetCellTextByID(grid, columnId, row), kCellMoneyLimit);
  if (!typed.isNumber) return std::nullopt;
  return typed.value;
}

bool SetCellTextByID(ListGrid& grid, const QString& columnId, std::int32_t row,
                     const QVariant& value) {
  const int col = grid.colFromId(columnId);
  if (row > grid.maxRows() || col > grid.maxCols() || col <= 0) return false;
  return grid.setCellValue(col, row, value);
}
