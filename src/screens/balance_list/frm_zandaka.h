#pragma once
// The balance list, the program's main window.

#include <QWidget>

class FrmZandaka : public QWidget {
  Q_OBJECT
 public:
  explicit FrmZandaka(QWidget* parent = nullptr);
};
