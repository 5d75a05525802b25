/*
 * Asks for a file name, has the grid write itself there and reports the outcome.
 */
#include "grid/excel_export.h"

#include "grid/list_grid.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "platform/save_file_dialog.h"

QString GetExcelFileName(SaveFileDialog& dialog, QWidget* parent) {
  dialog.filter = "Excelファイル (*.xls)|*.xls|すべてのファイル (*.*)|*.*";
  dialog.defaultExt = "xls";
  // The dialog comes back if it was accepted without a name, so an empty result can only mean that
  // the user cancelled.
  do {
    if (!dialog.showSave(parent)) return {};
  } while (dialog.fileName.isEmpty());
  return dialog.fileName;
}

void ExportListToExcel(ListGrid& grid, SaveFileDialog& dialog, QWidget* parent) {
  const QString path = GetExcelFileName(dialog, parent);
  if (path.isEmpty()) return;
  QString reason;
  bool saved = false;
  {
    // The block ends the busy cursor's life before either message box opens.
    BusyCursor busy;
    saved = grid.exportToExcel(path, QString(), &reason);
  }
  if (saved) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, path + " というファイル名で保存しました。", parent);
    return;
  }
  // A failed save is reported: the user would otherwise look for a file that
  // is not there.
  ShowMessage(MsgIcon::Error, MsgButtons::Ok,
              "Excelファイルを保存できませんでした。\r\nファイル名: " + path + "\r\n理由: " + reason,
              parent);
}
