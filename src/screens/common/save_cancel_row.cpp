/*
 * Creates both buttons as children of the dialog and lines them up in a row, which the caller
 * still has to add to its own layout and connect to its actions.
 */
#include "screens/common/save_cancel_row.h"

#include <QHBoxLayout>
#include <QPushButton>

SaveCancelRow MakeSaveCancelRow(QWidget* dialog, QWidget* leftOfButtons) {
  SaveCancelRow row;
  row.save = new QPushButton(QStringLiteral("保存(&S)"), dialog);
  row.cancel = new QPushButton(QStringLiteral("キャンセル"), dialog);
  row.save->setDefault(true);
  row.layout = new QHBoxLayout;
  // Whichever item stands on the left takes the spare width, which keeps the buttons at the right
  // edge.
  if (leftOfButtons)
    row.layout->addWidget(leftOfButtons, 1);
  else
    row.layout->addStretch();
  row.layout->addWidget(row.save);
  row.layout->addWidget(row.cancel);
  return row;
}
