#pragma once
// The row of buttons at the foot of the settings dialogs: 保存 (the default
// button) and キャンセル on the right, with what the dialog shows to their
// left (nothing: empty space).

class QHBoxLayout;
class QPushButton;
class QWidget;

struct SaveCancelRow {
  QHBoxLayout* layout = nullptr;
  QPushButton* save = nullptr;
  QPushButton* cancel = nullptr;
};

SaveCancelRow MakeSaveCancelRow(QWidget* dialog, QWidget* leftOfButtons = nullptr);
