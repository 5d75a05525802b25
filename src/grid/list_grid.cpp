#include "grid/list_grid.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include "grid/cell_delegate.h"
#include "grid/list_grid_model.h"

ListGrid::ListGrid(QWidget* parent)
    : QTableView(parent),
      model_(new ListGridModel(this)),
      delegate_(new CellDelegate(model_, this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setSelectionMode(SingleSelection);
  setSelectionBehavior(SelectItems);
  setEditTriggers(AnyKeyPressed | DoubleClicked | EditKeyPressed);
  setWordWrap(false);
  setTabKeyNavigation(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  applyRowHeight();

  connect(delegate_, &CellDelegate::editorOpened, this, &ListGrid::onEditorOpened);
  connect(delegate_, &CellDelegate::toggleRequested, this, &ListGrid::toggleCheck);
  connect(delegate_, &CellDelegate::moveRequested, this, [this](CellDelegate::Move move) {
    switch (move) {
      case CellDelegate::Move::Down: moveActive(MoveDown); break;
      case CellDelegate::Move::Up: moveActive(MoveUp); break;
      case CellDelegate::Move::Right: moveActive(MoveRight); break;
      case CellDelegate::Move::Left: moveActive(MoveLeft); break;
    }
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    emit cellPicked(index.column() + 1, index.row() + 1);
  });
}

ListGrid::~ListGrid() = default;

void ListGrid::setListModel(ListGridModel* model) {
  if (model == model_) return;
  ListGridModel* replaced = model_;
  model->setParent(this);
  model_ = model;
  delegate_->setListModel(model);
  setModel(model);
  applyColumnLayout();
  delete replaced;
}

void ListGrid::setColumns(const QList<ColumnSpec>& columns) {
  model_->setColumns(columns);
  applyColumnLayout();
}

const ColumnSpec& ListGrid::columnSpec(int col) const { return model_->column(col - 1); }

// Never narrower than the header text: Japanese headers are full-width and
// would otherwise be cut in the narrow columns.
int ListGrid::columnWidthPixels(const ColumnSpec& spec) const {
  const int byCharacters = spec.widthChars <= 0
                               ? horizontalHeader()->defaultSectionSize()
                               : qRound(fontMetrics().averageCharWidth() * spec.widthChars);
  constexpr int kHeaderPadding = 12;
  const int headerText =
      horizontalHeader()->fontMetrics().horizontalAdvance(spec.header) + kHeaderPadding;
  return std::max(byCharacters, headerText);
}

// Space a cell keeps beside its text: the delegate's margins on both sides
// and the grid line.
int ListGrid::cellTextPadding() const {
  return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
}

namespace {

// Widths of texts as the sum of their characters' advances, each character
// measured once. Shaping (kerning, ligatures) moves a text's drawn width from
// that sum by a pixel or two at most, which a cell's padding absorbs; texts
// with characters outside the basic plane are measured whole.
class AdvanceSums {
 public:
  explicit AdvanceSums(const QFontMetrics& metrics) : metrics_(metrics), advances_(0x10000, -1) {}

  int of(const QString& text) {
    int width = 0;
    for (const QChar ch : text) {
      if (ch.isSurrogate()) return metrics_.horizontalAdvance(text);
      int& advance = advances_[ch.unicode()];
      if (advance < 0) advance = metrics_.horizontalAdvance(ch);
      width += advance;
    }
    return width;
  }

 private:
  const QFontMetrics& metrics_;
  std::vector<int> advances_;
};

}  // namespace

// The widest text of the column's shown rows, in pixels of the grid's font.
// A long list costs one pass over its cells: texts are summed from their
// characters' advances, amounts are formatted only at the extremes, and only
// the widest text is measured whole.
int ListGrid::widestTextPixels(int c) const {
  if (model_->column(c).kind == CellKind::Money || model_->isFormula(c)) return widestAmountPixels(c);
  const QFontMetrics metrics = fontMetrics();
  AdvanceSums advanceSums(metrics);
  int widestSum = 0;
  QString widestText;
  for (int r = 0; r < model_->rowCountTotal(); ++r) {
    if (model_->isRowHidden(r)) continue;
    const QString text = model_->cellText(r, c);
    const int sum = advanceSums.of(text);
    if (sum <= widestSum) continue;
    widestSum = sum;
    widestText = text;
  }
  return std::max(widestSum, metrics.horizontalAdvance(widestText));
}

// The widest amount has the most digits: the largest or, with its sign, the
// most negative; amounts with a fraction of a yen (rare) are measured each.
int ListGrid::widestAmountPixels(int c) const {
  const QFontMetrics metrics = fontMetrics();
  std::optional<Money> largest, smallest;
  int widest = 0;
  for (int r = 0; r < model_->rowCountTotal(); ++r) {
    if (model_->isRowHidden(r)) continue;
    const std::optional<Money> amount = model_->cellMoney(r, c);
    if (!amount) continue;
    if (!amount->isWholeYen()) {
      widest = std::max(widest, metrics.horizontalAdvance(FormatMoneyForDisplay(*amount)));
      continue;
    }
    if (!largest || amount->units() > largest->units()) largest = amount;
    if (!smallest || amount->units() < smallest->units()) smallest = amount;
  }
  for (const std::optional<Money>& extreme : {largest, smallest})
    if (extreme) widest = std::max(widest, metrics.horizontalAdvance(FormatMoneyForDisplay(*extreme)));
  return widest;
}

int ListGrid::sizeHintForColumn(int column) const {
  if (column < 0 || column >= model_->columnCountTotal()) return -1;
  if (model_->column(column).kind == CellKind::Check) return QTableView::sizeHintForColumn(column);
  const int widest = widestTextPixels(column);
  return widest > 0 ? widest + cellTextPadding() : 0;
}

void ListGrid::fitColumnsToTexts() {
  for (int c = 0; c < model_->columnCountTotal(); ++c) {
    const ColumnSpec& spec = model_->column(c);
    if (spec.hidden || spec.kind == CellKind::Check) continue;
    const int width = std::max(columnWidthPixels(spec), sizeHintForColumn(c));
    if (columnWidth(c) != width) setColumnWidth(c, width);
  }
}

void ListGrid::applyRowHeight() {
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

// Widths are counted in characters of the grid's font.
void ListGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  applyRowHeight();
  applyColumnLayout();
}

void ListGrid::applyColumnLayout() {
  for (int c = 0; c < model_->columnCountTotal(); ++c) {
    const ColumnSpec& spec = model_->column(c);
    setColumnWidth(c, columnWidthPixels(spec));
    setColumnHidden(c, spec.hidden);
  }
}

int ListGrid::maxRows() const { return model_->rowCountTotal(); }
void ListGrid::setMaxRows(int rows) {
  model_->setRowCountTotal(rows);
  if (redraw_) keepCursorOnShownRow();
}
int ListGrid::maxCols() const { return model_->columnCountTotal(); }

void ListGrid::setRow(int row) { current_.row = row; }
void ListGrid::setCol(int col) { current_.col = col; }
int ListGrid::row() const { return current_.row; }
int ListGrid::col() const { return current_.col; }
QString ListGrid::colId() const { return columnSpec(current_.col).id; }
void ListGrid::setValue(const QVariant& value) { setCellValue(current_.col, current_.row, value); }
QString ListGrid::text() const { return cellText(current_.col, current_.row); }
void ListGrid::setText(const QString& text) { setCellValue(current_.col, current_.row, text); }
bool ListGrid::rowHidden() const { return model_->isRowHidden(current_.row - 1); }

void ListGrid::setRowHidden(bool hidden) {
  const int row = current_.row - 1;
  if (row < 0 || row >= model_->rowCountTotal()) return;
  // What was typed while the row could be seen is kept.
  if (hidden && editor_ && editIndex_.row() == row) finishOpenEditor();
  model_->setRowHidden(row, hidden);
  // With redraw off the view catches up in one pass when it comes back on.
  if (!redraw_) return;
  QTableView::setRowHidden(row, hidden);
  keepCursorOnShownRow();
}

int ListGrid::colFromId(const QString& id) const { return model_->columnOfId(id) + 1; }

QString ListGrid::cellText(int col, int row) const { return model_->cellText(row - 1, col - 1); }

bool ListGrid::setCellValue(int col, int row, const QVariant& value) {
  return model_->setCell(row - 1, col - 1, value);
}

double ListGrid::cellFloat(int col, int row) const { return model_->cellNumber(row - 1, col - 1); }

void ListGrid::setRowData(int row, std::int32_t data) { model_->setRowData(row - 1, data); }
std::int32_t ListGrid::rowData(int row) const { return model_->rowData(row - 1); }
void ListGrid::setCellLocked(int col, int row, bool locked) {
  model_->setCellLocked(row - 1, col - 1, locked);
}

void ListGrid::setRowMark(int row, const QString& note) { model_->setRowMark(row - 1, note); }
QString ListGrid::rowMark(int row) const { return model_->rowMark(row - 1); }

void ListGrid::deleteRows(int firstRow, int count) {
  model_->deleteRows(firstRow - 1, count);
  if (redraw_) keepCursorOnShownRow();
}

int ListGrid::activeRow() const {
  if (!redraw_) return activeWhileOff_.row;
  return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

int ListGrid::activeCol() const {
  if (!redraw_) return activeWhileOff_.col;
  return currentIndex().isValid() ? currentIndex().column() + 1 : 0;
}

void ListGrid::setActiveCell(int col, int row) {
  if (!redraw_) {
    activeWhileOff_ = {col, row};
    return;
  }
  const QModelIndex index = model_->index(row - 1, col - 1);
  if (!index.isValid()) return;
  setCurrentIndex(index);
  keepCursorOnShownRow();
  if (currentIndex().isValid()) scrollTo(currentIndex());
}

bool ListGrid::redraw() const { return redraw_; }

void ListGrid::setRedraw(bool on) {
  if (on == redraw_) return;
  if (!on) {
    finishOpenEditor();
    activeWhileOff_ = {activeCol(), activeRow()};
    scrollWhileOff_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    redraw_ = false;
    setUpdatesEnabled(false);
    model_->beginBatch();
    return;
  }
  redraw_ = true;
  const bool wasReset = model_->endBatch();
  syncHiddenRows();
  // A reset batch is a load: the columns widen to show their whole texts.
  if (wasReset) fitColumnsToTexts();
  const QModelIndex active = model_->index(activeWhileOff_.row - 1, activeWhileOff_.col - 1);
  if (active.isValid() && active != currentIndex()) setCurrentIndex(active);
  keepCursorOnShownRow();
  if (wasReset) {
    horizontalScrollBar()->setValue(scrollWhileOff_.x());
    verticalScrollBar()->setValue(scrollWhileOff_.y());
  }
  setUpdatesEnabled(true);
}

void ListGrid::syncHiddenRows() {
  QHeaderView* header = verticalHeader();
  const int rows = std::min(model_->rowCountTotal(), header->count());
  for (int r = 0; r < rows; ++r) {
    const bool hidden = model_->isRowHidden(r);
    if (header->isSectionHidden(r) != hidden) header->setSectionHidden(r, hidden);
  }
}

// The shown row nearest to `row` (from 0), the one below first at equal
// distance; -1 when every row is hidden.
int ListGrid::nearestShownRow(int row) const {
  const int rows = model_->rowCountTotal();
  for (int distance = 0; distance < rows; ++distance) {
    if (row + distance < rows && !model_->isRowHidden(row + distance)) return row + distance;
    if (row - distance >= 0 && !model_->isRowHidden(row - distance)) return row - distance;
  }
  return -1;
}

// The cursor on a hidden row moves to the nearest shown row of its column,
// or off the grid when no row is shown.
void ListGrid::keepCursorOnShownRow() {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || !model_->isRowHidden(current.row())) return;
  const int row = nearestShownRow(current.row());
  if (row < 0)
    selectionModel()->clear();
  else
    setCurrentIndex(model_->index(row, current.column()));
}

bool ListGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Nothing is shown while redraw is off, so nothing can be typed either;
  // the same holds for a hidden row.
  if (!redraw_) return false;
  if (index.isValid() && model_->isRowHidden(index.row())) return false;
  return QTableView::edit(index, trigger, event);
}

void ListGrid::onEditorOpened(QWidget* editor, const QModelIndex& index) {
  editor_ = editor;
  editIndex_ = index;
  textBeforeEdit_ = model_->cellText(index.row(), index.column());
  emit editModeChanged(index.column() + 1, index.row() + 1, 1, false);
}

void ListGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  if (!editor || editor != editor_) return;
  editor_ = nullptr;
  const QModelIndex index = editIndex_;
  if (!index.isValid()) return;
  const bool changed = model_->cellText(index.row(), index.column()) != textBeforeEdit_;
  emit editModeChanged(index.column() + 1, index.row() + 1, 0, changed);
}

void ListGrid::commitData(QWidget* editor) {
  if (editor && editor == editor_ && editIndex_.isValid() && model_->isRowHidden(editIndex_.row()))
    return;
  QTableView::commitData(editor);
}

bool ListGrid::commitOpenEditor() {
  if (editor_ && delegate_->refuseIfUnacceptable(editor_)) return false;
  finishOpenEditor();
  return true;
}

QString ListGrid::openEditorText() const {
  const auto* line = qobject_cast<const QLineEdit*>(editor_.data());
  return line ? line->text() : QString();
}

QString ListGrid::openEditorRefusal() const {
  return editor_ ? delegate_->refusal(editor_) : QString();
}

void ListGrid::finishOpenEditor() {
  if (!editor_) return;
  QWidget* editor = editor_;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ListGrid::moveActive(CursorAction action) {
  const QModelIndex next = moveCursor(action, Qt::NoModifier);
  if (next.isValid()) setCurrentIndex(next);
}

void ListGrid::toggleCheck(const QModelIndex& index) {
  if (!(model_->flags(index) & Qt::ItemIsUserCheckable)) return;
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  const bool checked = cellText(col, row) == "1";
  emit editModeChanged(col, row, 1, false);
  setCellValue(col, row, QString(checked ? "0" : "1"));
  emit editModeChanged(col, row, 0, true);
}

bool ListGrid::pickUneditableCurrentCell() {
  const QModelIndex index = currentIndex();
  if (!index.isValid() || (model_->flags(index) & Qt::ItemIsEditable)) return false;
  emit cellPicked(index.column() + 1, index.row() + 1);
  return true;
}

void ListGrid::keyPressEvent(QKeyEvent* event) {
  // Tab moves between cells as in a spreadsheet; Ctrl+Tab and Ctrl+Shift+Tab
  // leave the grid for the next or previous control, so the keyboard is
  // never caught in it.
  const bool isTab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  if (isTab && (event->modifiers() & Qt::ControlModifier)) {
    const bool backwards =
        event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (commitOpenEditor()) QWidget::focusNextPrevChild(!backwards);
    event->accept();
    return;
  }
  if (state() != EditingState) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        moveActive((event->modifiers() & Qt::ShiftModifier) ? MoveUp : MoveDown);
        event->accept();
        return;
      case Qt::Key_Tab:
        moveActive(MoveRight);
        event->accept();
        return;
      case Qt::Key_Backtab:
        moveActive(MoveLeft);
        event->accept();
        return;
      case Qt::Key_F2:
        // F2 edits a cell that can be typed into; on any other cell it is the
        // keyboard's double-click.
        if (event->modifiers() == Qt::NoModifier && pickUneditableCurrentCell()) {
          event->accept();
          return;
        }
        break;
      default: break;
    }
  }
  QTableView::keyPressEvent(event);
}

// Text from an input method opens the editor as a typed key does.  Qt opens
// the editor but does not hand it the text: pass it on here, or the first
// word typed in Japanese would be lost.
void ListGrid::inputMethodEvent(QInputMethodEvent* event) {
  const bool bringsText = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
  if (state() != EditingState && bringsText && edit(currentIndex(), AnyKeyPressed, event)) {
    if (editor_) QCoreApplication::sendEvent(editor_, event);
    return;
  }
  QTableView::inputMethodEvent(event);
}

// Qt calls this for text typed (or committed by an input method) on a cell
// whose editor did not open.
void ListGrid::keyboardSearch(const QString& search) {
  const QModelIndex index = currentIndex();
  if (search.isEmpty() || !index.isValid()) return;
  emit typedIntoUneditableCell(index.column() + 1, index.row() + 1);
}
