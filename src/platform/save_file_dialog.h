#pragma once
// A screen's save-file dialog: it keeps its settings and the last chosen file
// name for as long as its screen lives, so the next use starts from there.

#include <QString>

class QWidget;

class SaveFileDialog {
 public:
  QString filter;       // "description|pattern|description|pattern"
  QString defaultExt;   // without the dot
  QString fileName;     // the last chosen full path

  // Shows the dialog; true with fileName set when the user chose a file.
  bool showSave(QWidget* parent);
};
