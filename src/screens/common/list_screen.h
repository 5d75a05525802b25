#pragma once
// What the list screens share beyond their widgets.

#include <QMap>

class ListGrid;
class QLineEdit;

// Empties the list with its first row as the current one for the next list,
// clears the text boxes and shows this month in the month box.
void ClearListScreen(ListGrid& grid, const QMap<int, QLineEdit*>& textBoxes, QLineEdit* monthBox);
