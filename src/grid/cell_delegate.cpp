/*
 * Edits grid cells through a line editor and toggles check cells without one, with the model's
 * column specs deciding what is accepted. An editor is created and filled from the model, and its
 * text goes back through the model only if it passes the acceptance test. Enter and Tab commit,
 * close the editor and then ask for a cursor move, while a refused amount keeps the editor open.
 * Check cells store nothing here: they emit a signal, and the grid writes the new value.
 */
#include "grid/cell_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>

#include "grid/list_grid_model.h"

namespace {

// Dynamic property holding the editor's column, counted from 0, so that an editor can be checked
// against its column's rules where no model index is at hand.
const char kColumnProperty[] = "gridColumn";

}  // namespace

CellDelegate::CellDelegate(ListGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setProperty(kColumnProperty, index.column());
  if (model_->column(index.column()).kind == CellKind::Money)
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Emitted once the column property is set but before Qt fills in the text, so a listener wanting
  // the old value must read it from the model, as ListGrid does.
  emit editorOpened(editor, index);
  return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->setText(model_->cellText(index.row(), index.column()));
}

// Only money columns are restricted. Blank text passes because it clears the cell; otherwise the
// amount must be within the column's limit and, in a whole-yen column, have no fraction: 100.5 is
// refused there but passes in other money columns if in range.
bool CellDelegate::acceptable(QWidget* editor) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line) return true;
  const ColumnSpec& spec = model_->column(editor->property(kColumnProperty).toInt());
  if (spec.kind != CellKind::Money || line->text().trimmed().isEmpty()) return true;
  const TypedMoney typed = ParseTypedMoney(line->text(), spec.limit);
  return typed.inRange && (!spec.wholeYen || typed.value.isWholeYen());
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  // An amount the cell cannot take leaves the old value in place.
  if (!line || !acceptable(editor)) return;
  const ColumnSpec& spec = model_->column(index.column());
  QString value = line->text();
  if (spec.kind == CellKind::Money) {
    // Amounts are stored in one plain form however they were typed, and blanks as an empty string.
    value = value.trimmed().isEmpty() ? QString()
                                      : ParseTypedMoney(value, spec.limit).value.toPlainText();
  }
  model_->setCell(index.row(), index.column(), value);
}

QString CellDelegate::refusal(QWidget* editor) const {
  if (acceptable(editor)) return {};
  const ColumnSpec& spec = model_->column(editor->property(kColumnProperty).toInt());
  const QString hint = spec.wholeYen ? "%1 から %2 までの金額を円単位で入力してください。"
                                     : "%1 から %2 までの金額を入力してください。";
  // The limit applies to both signs: a limit of 100 is shown as -100 to 100.
  return hint.arg(FormatMoneyForDisplay(-spec.limit), FormatMoneyForDisplay(spec.limit));
}

void CellDelegate::refuse(QWidget* editor) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  QApplication::beep();
  // Selecting the whole text lets the next key typed replace the refused amount.
  if (line) line->selectAll();
  QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), refusal(editor), editor);
}

bool CellDelegate::refuseIfUnacceptable(QWidget* editor) const {
  if (acceptable(editor)) return false;
  refuse(editor);
  return true;
}

// Returns true even on refusal, so the key is consumed and the cursor stays put. Otherwise the
// order matters: the value is stored while the editor still exists, and the move comes last, from
// a closed cell.
bool CellDelegate::commitWithMove(QWidget* editor, Move move) {
  if (!acceptable(editor)) {
    refuse(editor);
    return true;
  }
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  emit moveRequested(move);
  return true;
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  // Keys with Ctrl held skip this switch, which leaves Ctrl+Tab free for leaving the grid.
  if (editor && event->type() == QEvent::KeyPress &&
      !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return commitWithMove(editor, (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier)
                                          ? Move::Up
                                          : Move::Down);
      case Qt::Key_Tab: return commitWithMove(editor, Move::Right);
      case Qt::Key_Backtab: return commitWithMove(editor, Move::Left);
      default: break;
    }
  }
  // Leaving the editor with an amount the cell cannot take keeps the editor
  // open with the text, rather than dropping what was typed without a word.
  if (editor && event->type() == QEvent::FocusOut && refuseIfUnacceptable(editor)) return true;
  // Escape, leaving the editor and the rest: Qt's own handling.
  return QStyledItemDelegate::eventFilter(object, event);
}

bool CellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (model_->column(index.column()).kind != CellKind::Check)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A release counts only for the left button and inside the cell, so dragging off the box
      // before letting go cancels the click.
      if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
      emit toggleRequested(index);
      return true;
    }
    case QEvent::MouseButtonDblClick: return true;   // the two clicks have toggled already
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      emit toggleRequested(index);
      return true;
    }
    default: return false;
  }
}
