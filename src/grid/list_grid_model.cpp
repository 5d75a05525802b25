/*
 * Stores the grid's rows and turns incoming values into the kind each column holds. Writes from
 * code and from the view meet in setCell, which converts first, stores second and then reports the
 * cell together with the formula columns that read it. Reads go through cellText and cellMoney,
 * which work formulas out from the cells of the same row. columns_, formulas_ and dependents_
 * share one column numbering and are rebuilt together by setColumns. Inside a batch, changes
 * collect either in an open model reset or in the dirty rectangle until endBatch announces them.
 */
#include "grid/list_grid_model.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

// column() returns a reference, so its answer for a bad number must outlive the call.
const ColumnSpec kNoColumn{};

// Values wider than this are refused by a money cell: they would not fit
// the 64-bit units.
constexpr double kLargestStorableYen = 9.0e14;

QString dateText(const QDate& date) { return date.toString("yyyy/MM/dd"); }

QString valueAsText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "1" : "0";
    case QMetaType::QDate: return dateText(value.toDate());
    case QMetaType::QDateTime: {
      const QDateTime stamp = value.toDateTime();
      // A time of exactly midnight is taken as a date without a time and is left out of the text.
      if (stamp.time() == QTime(0, 0)) return dateText(stamp.date());
      return dateText(stamp.date()) + stamp.time().toString(" HH:mm:ss");
    }
    case QMetaType::Double:
    case QMetaType::Float:
      // The shortest form that reads back as the same double, so 0.1 gives "0.1" without trailing
      // noise digits.
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return value.toString();
  }
}

std::optional<Money> textAsMoney(const QString& text) {
  if (std::optional<Money> plain = Money::fromPlainText(text)) return plain;
  // Grouped or full-width figures, as a person would write them.
  const TypedMoney typed = ParseTypedMoney(text, Money::fromUnits(std::numeric_limits<std::int64_t>::max()));
  if (typed.isNumber) return typed.value;
  return std::nullopt;
}

// nullopt: not an amount.  An empty optional inside: the cell is emptied.
std::optional<std::optional<Money>> valueAsMoney(const QVariant& value) {
  // The empty inner optional is returned on purpose: it tells setCell to clear the cell, whereas
  // nullopt would make it refuse the value.
  if (!value.isValid() || value.isNull()) return std::optional<Money>();
  switch (value.typeId()) {
    case QMetaType::Bool: return std::optional<Money>(Money::fromYen(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
      const qlonglong yen = value.toLongLong();
      // The comparison is made in double because taking the absolute value of the smallest 64-bit
      // integer would overflow.
      if (std::abs(static_cast<double>(yen)) > kLargestStorableYen) return std::nullopt;
      return std::optional<Money>(Money::fromYen(yen));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // The finite test is needed besides the range test: every comparison with NaN is false, so
      // NaN would pass the range test alone.
      if (!std::isfinite(number) || std::abs(number) > kLargestStorableYen) return std::nullopt;
      return std::optional<Money>(Money::fromDouble(number));
    }
    default: break;
  }
  // Types without a case above arrive here as text. Text of blanks only clears the cell, like a
  // null value.
  const QString text = valueAsText(value).trimmed();
  if (text.isEmpty()) return std::optional<Money>();
  if (std::optional<Money> amount = textAsMoney(text)) return std::optional<Money>(*amount);
  return std::nullopt;
}

// A check box holds "1" or "0"; empty until it is first set.
std::optional<QString> valueAsCheck(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  if (value.typeId() == QMetaType::Bool) return QString(value.toBool() ? "1" : "0");
  const QString text = valueAsText(value).trimmed();
  if (text.isEmpty()) return QString();
  if (text.compare("true", Qt::CaseInsensitive) == 0) return QString("1");
  if (text.compare("false", Qt::CaseInsensitive) == 0) return QString("0");
  // Numbers other than 0 count as ticked, so "2" is stored as "1". Text that is neither a number
  // nor true/false is refused.
  if (std::optional<Money> number = Money::fromPlainText(text))
    return QString(number->isZero() ? "0" : "1");
  return std::nullopt;
}

}  // namespace

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListGridModel::setColumns(const QList<ColumnSpec>& columns) {
  const bool ownReset = !batching_;
  // Outside a batch the reset begins and ends in this method. Inside one, structureChanging opens
  // it if needed and endBatch closes it.
  if (ownReset) beginResetModel(); else structureChanging();
  columns_ = columns;
  columnOfId_.clear();
  for (int c = 0; c < columns_.size(); ++c) {
    const QString key = columns_[c].id.toUpper();
    // When two columns share an ID, the first one keeps it. Columns without an ID cannot be looked
    // up.
    if (!key.isEmpty() && !columnOfId_.contains(key)) columnOfId_.insert(key, c);
  }
  formulas_.assign(columns_.size(), {});
  dependents_.assign(columns_.size(), {});
  // Terms are resolved in a second pass, once the ID table is complete, so a formula may refer to
  // a column on its right.
  for (int c = 0; c < columns_.size(); ++c) {
    for (const FormulaTerm& term : columns_[c].formula) {
      const int termCol = columnOfId(term.columnId);
      // A term naming an unknown ID is dropped and thus adds nothing to the sum.
      if (termCol < 0) continue;
      formulas_[c].push_back({termCol, term.sign < 0 ? -1 : 1});
      dependents_[termCol].push_back(c);
    }
  }
  // Stored cells keep their position and content; only those beyond the new last column are cut
  // off. Shorter rows need no filling, since cellAt treats a missing cell as empty.
  for (Row& row : rows_) {
    if (row.cells.size() > static_cast<size_t>(columns_.size())) row.cells.resize(columns_.size());
  }
  if (ownReset) endResetModel();
}

const ColumnSpec& ListGridModel::column(int col) const {
  if (col < 0 || col >= columns_.size()) return kNoColumn;
  return columns_[col];
}

int ListGridModel::columnOfId(const QString& id) const {
  if (id.isEmpty()) return -1;
  return columnOfId_.value(id.toUpper(), -1);
}

// Decided by the spec, not by the resolved terms: a column whose terms all name unknown IDs is
// still a formula column, and its sum is 0.
bool ListGridModel::isFormula(int col) const {
  return col >= 0 && col < columns_.size() && !columns_[col].formula.isEmpty();
}

// Answers for the column as a whole; locks on single cells are added in flags().
bool ListGridModel::isEditable(int col) const {
  const ColumnSpec& spec = column(col);
  return col >= 0 && col < columns_.size() && !spec.locked && !isFormula(col);
}

// Must be called before rows_ or columns_ is touched, because Qt wants beginResetModel ahead of
// the change. Later structure changes in the same batch join the reset already open.
void ListGridModel::structureChanging() {
  if (batching_ && !resetOpen_) {
    beginResetModel();
    resetOpen_ = true;
  }
}

void ListGridModel::setRowCountTotal(int rows) {
  rows = std::max(rows, 0);
  const int current = rowCountTotal();
  // An unchanged count returns before anything is announced, so it does not force a reset on a
  // batch.
  if (rows == current) return;
  if (batching_) {
    structureChanging();
    rows_.resize(rows);
    return;
  }
  if (rows > current) {
    // Qt takes the first and last row inclusively: growing from 3 rows to 5 announces rows 3 to 4.
    beginInsertRows({}, current, rows - 1);
    rows_.resize(rows);
    endInsertRows();
  } else {
    beginRemoveRows({}, rows, current - 1);
    rows_.resize(rows);
    endRemoveRows();
  }
}

void ListGridModel::deleteRows(int first, int count) {
  const int total = rowCountTotal();
  if (first < 0 || first >= total || count <= 0) return;
  // Cuts the range at the last row: with 10 rows, first 8 and count 5, two rows are removed.
  count = std::min(count, total - first);
  if (batching_) {
    structureChanging();
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    rows_.resize(total);
    return;
  }
  // Outside a batch the change is announced as two steps, a removal and an insertion at the end.
  // With 10 rows and 2 removed, rows 8 to 9 are the new ones. Whole Row objects are erased, so
  // flags, locks and marks move up with their cells and the new rows start blank.
  beginRemoveRows({}, first, first + count - 1);
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  endRemoveRows();
  beginInsertRows({}, total - count, total - 1);
  rows_.resize(total);
  endInsertRows();
}

bool ListGridModel::inRange(int row, int col) const {
  return row >= 0 && row < rowCountTotal() && col >= 0 && col < columnCountTotal();
}

// Gives nullptr both for a position outside the grid and for a cell past the last one written in
// its row; callers read either as empty. The pointer holds only until the row's cells or the rows
// change.
const ListGridModel::Cell* ListGridModel::cellAt(int row, int col) const {
  if (!inRange(row, col)) return nullptr;
  const std::vector<Cell>& cells = rows_[row].cells;
  return col < static_cast<int>(cells.size()) ? &cells[col] : nullptr;
}

// Formula columns recurse with a greater depth. Text counts with its leading number and an empty
// cell as zero.
Money ListGridModel::termValue(int row, int col, int depth) const {
  if (isFormula(col)) return formulaValue(row, col, depth + 1);
  const Cell* cell = cellAt(row, col);
  if (!cell) return Money();
  if (const Money* amount = std::get_if<Money>(cell)) return *amount;
  if (const QString* text = std::get_if<QString>(cell)) return LeadingNumber(*text);
  return Money();
}

// The depth counts the formula columns passed on the way. With 4 columns, a chain without a loop
// starts at 0 and reaches 3 at most, so the limit cuts only loops. MoneyOverflow is not caught
// here but in formulaResult.
Money ListGridModel::formulaValue(int row, int col, int depth) const {
  // A formula that refers to itself through others would never end.
  if (depth > columnCountTotal()) return Money();
  Money sum;
  for (const Term& term : formulas_[col]) {
    const Money value = termValue(row, term.col, depth);
    sum += term.sign < 0 ? -value : value;
  }
  return sum;
}

// A sum past the range of money shows as a spreadsheet shows a number it
// cannot hold, and counts as no amount.
std::optional<Money> ListGridModel::formulaResult(int row, int col) const {
  try {
    return formulaValue(row, col);
  } catch (const MoneyOverflow&) {
    return std::nullopt;
  }
}

QString ListGridModel::cellText(int row, int col) const {
  if (!inRange(row, col)) return {};
  // Tested before the stored cells, because setColumns can leave old content in a position that
  // has become a formula column.
  if (isFormula(col)) {
    const std::optional<Money> sum = formulaResult(row, col);
    return sum ? sum->toPlainText() : kFormulaOutOfRangeText;
  }
  const Cell* cell = cellAt(row, col);
  if (!cell) return {};
  if (const QString* text = std::get_if<QString>(cell)) return *text;
  if (const Money* amount = std::get_if<Money>(cell)) return amount->toPlainText();
  return {};
}

// Also answers for text cells, with their leading number. A formula over empty cells gives 0, not
// an empty result; a formula is without an amount only when its sum overflows.
std::optional<Money> ListGridModel::cellMoney(int row, int col) const {
  if (!inRange(row, col)) return std::nullopt;
  if (isFormula(col)) return formulaResult(row, col);
  const Cell* cell = cellAt(row, col);
  if (!cell) return std::nullopt;
  if (const Money* amount = std::get_if<Money>(cell)) return *amount;
  if (const QString* text = std::get_if<QString>(cell)) {
    if (text->isEmpty()) return std::nullopt;
    return LeadingNumber(*text);
  }
  return std::nullopt;
}

// Returns 0 for an empty cell and for a formula out of range alike; cellMoney has to be asked
// where the difference from a real 0 matters.
double ListGridModel::cellNumber(int row, int col) const {
  const std::optional<Money> amount = cellMoney(row, col);
  return amount ? amount->toDouble() : 0.0;
}

// Converts into a local cell first, so a refused value leaves the stored one as it was. Locks are
// not checked here: they stop typing through flags(), while code may still write.
bool ListGridModel::setCell(int row, int col, const QVariant& value) {
  if (!inRange(row, col) || isFormula(col)) return false;
  Cell cell;
  switch (columns_[col].kind) {
    case CellKind::Money: {
      const std::optional<std::optional<Money>> amount = valueAsMoney(value);
      if (!amount) return false;
      // Without an amount the local cell stays in its empty state, and storing it clears the old
      // content.
      if (*amount) cell = **amount;
      break;
    }
    case CellKind::Check: {
      const std::optional<QString> state = valueAsCheck(value);
      if (!state) return false;
      if (!state->isEmpty()) cell = *state;
      break;
    }
    case CellKind::Text: {
      QString text = (value.isValid() && !value.isNull()) ? valueAsText(value) : QString();
      if (!text.isEmpty()) cell = std::move(text);
      break;
    }
  }
  std::vector<Cell>& cells = rows_[row].cells;
  if (col >= static_cast<int>(cells.size())) {
    // Clearing a cell that was never stored changes nothing, so neither storage nor a signal is
    // needed.
    if (std::holds_alternative<std::monostate>(cell)) return true;
    // Cells skipped over become empty: writing column 5 in a row with 2 cells grows it to 6, with
    // 2 to 4 empty.
    cells.resize(col + 1);
  }
  cells[col] = std::move(cell);
  cellsChanged(row, col);
  return true;
}

// Reports one span from the leftmost to the rightmost column concerned. For a change in column 2
// read by a formula in column 5, that is 2 to 5, including the untouched columns between.
void ListGridModel::cellsChanged(int row, int col) {
  int left = col;
  int right = col;
  for (int dependent : dependents_[col]) {
    left = std::min(left, dependent);
    right = std::max(right, dependent);
  }
  if (!batching_) {
    emit dataChanged(index(row, left), index(row, right));
    return;
  }
  // The open reset makes views read everything again, so single cells need no record.
  if (resetOpen_) return;
  if (dirtyTop_ < 0) {
    dirtyTop_ = dirtyBottom_ = row;
    dirtyLeft_ = left;
    dirtyRight_ = right;
    return;
  }
  // Only one enclosing rectangle is kept: changes at row 1, column 2 and row 8, column 4 give rows
  // 1 to 8, columns 2 to 4.
  dirtyTop_ = std::min(dirtyTop_, row);
  dirtyBottom_ = std::max(dirtyBottom_, row);
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyRight_ = std::max(dirtyRight_, right);
}

bool ListGridModel::isRowHidden(int row) const {
  return row >= 0 && row < rowCountTotal() && rows_[row].hidden;
}

// Stores the flag without any signal, so the view has to be brought in line separately.
void ListGridModel::setRowHidden(int row, bool hidden) {
  if (row >= 0 && row < rowCountTotal()) rows_[row].hidden = hidden;
}

std::int32_t ListGridModel::rowData(int row) const {
  return (row >= 0 && row < rowCountTotal()) ? rows_[row].data : 0;
}

void ListGridModel::setRowData(int row, std::int32_t data) {
  if (row >= 0 && row < rowCountTotal()) rows_[row].data = data;
}

void ListGridModel::setCellLocked(int row, int col, bool locked) {
  if (!inRange(row, col)) return;
  QList<int>& lockedCols = rows_[row].lockedCols;
  // Removing first keeps a column from being listed twice when it is locked again.
  lockedCols.removeAll(col);
  if (locked) lockedCols.append(col);
}

QString ListGridModel::rowMark(int row) const {
  return (row >= 0 && row < rowCountTotal()) ? rows_[row].mark : QString();
}

void ListGridModel::setRowMark(int row, const QString& note) {
  if (row < 0 || row >= rowCountTotal() || columnCountTotal() == 0) return;
  rows_[row].mark = note;
  // The colour and tooltip belong to the whole row, so each of its cells is reported as changed.
  for (int col = 0; col < columnCountTotal(); ++col) cellsChanged(row, col);
}

// Batches do not nest: starting another one here would forget a reset that is already open.
void ListGridModel::beginBatch() {
  batching_ = true;
  resetOpen_ = false;
  dirtyTop_ = dirtyBottom_ = dirtyLeft_ = dirtyRight_ = -1;
}

bool ListGridModel::endBatch() {
  if (!batching_) return false;
  // Cleared before anything is announced, so that a cell written in response to the signals is
  // reported directly.
  batching_ = false;
  if (resetOpen_) {
    resetOpen_ = false;
    endResetModel();
    return true;
  }
  if (dirtyTop_ >= 0 && dirtyBottom_ < rowCountTotal() && dirtyRight_ < columnCountTotal())
    emit dataChanged(index(dirtyTop_, dirtyLeft_), index(dirtyBottom_, dirtyRight_));
  return false;
}

int ListGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCountTotal();
}

int ListGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnCountTotal();
}

// Indexes columns_ unchecked, so the column must exist; data() tests the range beforehand.
QString ListGridModel::displayText(int row, int col) const {
  if (columns_[col].kind == CellKind::Check) return {};
  if (columns_[col].kind == CellKind::Money || isFormula(col)) {
    const std::optional<Money> amount = cellMoney(row, col);
    // A missing amount means an overflow in a formula column, but merely an empty cell in a money
    // column.
    if (!amount && isFormula(col)) return kFormulaOutOfRangeText;
    return amount ? FormatMoneyForDisplay(*amount) : QString();
  }
  return cellText(row, col);
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  const int col = index.column();
  if (!inRange(row, col)) return {};
  const CellKind kind = columns_[col].kind;
  // Formula columns are aligned and coloured as amounts whatever their kind says.
  const bool amount = kind == CellKind::Money || isFormula(col);
  switch (role) {
    case Qt::DisplayRole: return displayText(row, col);
    case Qt::EditRole: return cellText(row, col);
    case Qt::CheckStateRole:
      if (kind != CellKind::Check) return {};
      return cellText(row, col) == "1" ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (amount) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      if (kind == CellKind::Check) return QVariant(Qt::AlignCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
      if (!amount) return {};
      const std::optional<Money> value = cellMoney(row, col);
      if (value && value->units() < 0) return QColor(Qt::red);
      return {};
    }
    case Qt::BackgroundRole:
      if (rows_[row].mark.isEmpty()) return {};
      return QColor(255, 221, 170);
    case Qt::ToolTipRole:
      if (rows_[row].mark.isEmpty()) return {};
      return rows_[row].mark;
    default: return {};
  }
}

bool ListGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role == Qt::CheckStateRole) {
    // Anything but a full tick, a partial one included, is stored as "0".
    const bool checked = value.toInt() == Qt::Checked;
    return setCell(index.row(), index.column(), QString(checked ? "1" : "0"));
  }
  if (role != Qt::EditRole) return false;
  return setCell(index.row(), index.column(), value);
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const {
  if (!inRange(index.row(), index.column())) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!isEditable(index.column()) || rows_[index.row()].lockedCols.contains(index.column()))
    return result;
  // Check cells are made checkable instead of editable, so they are toggled and no text editor is
  // offered for them.
  if (columns_[index.column()].kind == CellKind::Check) return result | Qt::ItemIsUserCheckable;
  return result | Qt::ItemIsEditable;
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= columnCountTotal()) return {};
  return columns_[section].header;
}
