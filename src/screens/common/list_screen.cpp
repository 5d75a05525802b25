/*
 * Resets a list screen to its empty state and makes buttons take the focus before their job runs.
 */
#include "screens/common/list_screen.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>

#include "grid/list_grid.h"
#include "core/billing_month.h"

void ClearListScreen(ListGrid& grid, const QList<QLineEdit*>& textBoxes, QLineEdit* monthBox) {
  grid.setMaxRows(0);
  grid.setRow(1);
  for (QLineEdit* textBox : textBoxes) textBox->clear();
  monthBox->setText(FormatEraMonth(QDate::currentDate().toString("yyyy/MM/dd")));
}

void ConnectJob(QPushButton* button, QObject* context, std::function<void()> job) {
  QObject::connect(button, &QPushButton::clicked, context, [button, job = std::move(job)] {
    // Focus events are delivered within this call, so a field's leave handling finishes before
    // job().
    button->setFocus(Qt::ShortcutFocusReason);
    job();
  });
}
