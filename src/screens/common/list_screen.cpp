#include "screens/common/list_screen.h"

#include <QDate>
#include <QLineEdit>

#include "grid/list_grid.h"
#include "core/billing_month.h"

void ClearListScreen(ListGrid& grid, const QMap<int, QLineEdit*>& textBoxes, QLineEdit* monthBox) {
  grid.setMaxRows(0);
  grid.setRow(1);
  for (QLineEdit* textBox : textBoxes) textBox->clear();
  monthBox->setText(FormatEraMonth(QDate::currentDate().toString("yyyy/MM/dd")));
}
