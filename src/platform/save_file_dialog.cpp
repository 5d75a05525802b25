/*
 * Passes the kept settings to the platform's dialog; a cancelled dialog leaves fileName as it was.
 */
#include "platform/save_file_dialog.h"

#include "platform/platform.h"

bool SaveFileDialog::showSave(QWidget* parent) {
  std::optional<QString> chosen = platform().saveFileDialog(parent, filter, defaultExt, fileName);
  if (!chosen) return false;
  fileName = *chosen;
  return true;
}
