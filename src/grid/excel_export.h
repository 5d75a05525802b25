#pragma once
// Saving a screen's list as an Excel file through its save dialog.

#include <QString>

class ListGrid;
class QWidget;
class SaveFileDialog;

// The file to save to, or "" when the user cancelled.
QString GetExcelFileName(SaveFileDialog& dialog, QWidget* parent = nullptr);

// Asks for a file name and writes the grid there; tells the user where it
// was saved, or why it could not be.
void ExportListToExcel(ListGrid& grid, SaveFileDialog& dialog, QWidget* parent = nullptr);
