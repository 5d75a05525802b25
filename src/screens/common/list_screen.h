#pragma once
// What the list screens share beyond their widgets.

#include <QList>
#include <functional>

class ListGrid;
class QLineEdit;
class QObject;
class QPushButton;

// Empties the list with its first row as the current one for the next list,
// clears the text boxes and shows this month in the month box.
void ClearListScreen(ListGrid& grid, const QList<QLineEdit*>& textBoxes, QLineEdit* monthBox);

// Runs job on a click of button.  An access key presses a button without
// moving the focus; the button takes it as a click does first, so the field
// being typed into is tidied before the job reads it.
void ConnectJob(QPushButton* button, QObject* context, std::function<void()> job);
