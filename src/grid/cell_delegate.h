#pragma once
// How a ListGrid cell is edited: a line editor for text and amounts that
// commits as a spreadsheet does (Enter moves down, Tab moves right), refuses
// an amount it cannot read, out of range or, in a whole-yen cell, with a
// fraction of a yen, and check boxes that toggle on a click or Space.

#include <QStyledItemDelegate>

class ListGridModel;

class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  enum class Move { Down, Up, Right, Left };

  CellDelegate(ListGridModel* model, QObject* parent);
  void setListModel(ListGridModel* model) { model_ = model; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // True when the editor holds something the cell accepts.
  bool acceptable(QWidget* editor) const;
  // When the editor holds what the cell cannot take: says so (a beep and a
  // tip under the editor) and returns true.
  bool refuseIfUnacceptable(QWidget* editor) const;
  // What the cell asks for when the editor holds what it cannot take;
  // empty when the editor's text is acceptable.
  QString refusal(QWidget* editor) const;

 signals:
  void editorOpened(QWidget* editor, const QModelIndex& index) const;
  // The editor was committed with a key that also moves the active cell.
  void moveRequested(CellDelegate::Move move);
  void toggleRequested(const QModelIndex& index);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  bool commitWithMove(QWidget* editor, Move move);
  void refuse(QWidget* editor) const;

  ListGridModel* model_;
};
