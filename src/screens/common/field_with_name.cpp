/*
 * Puts a field at most 80 pixels wide and a stretching label into one row without margins.
 */
#include "screens/common/field_with_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QWidget* FieldWithName(QLineEdit* field, QLabel* name, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  field->setMaximumWidth(80);
  layout->addWidget(field);
  layout->addWidget(name, 1);
  row->setFocusProxy(field);
  return row;
}
