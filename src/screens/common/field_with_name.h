#pragma once
// A short field and a label beside it on one row of a form, such as a bank
// code and the bank's name: the field keeps its width, the label takes the
// rest, and the row passes focus (and so its label's access key) to the
// field.

class QLabel;
class QLineEdit;
class QWidget;

QWidget* FieldWithName(QLineEdit* field, QLabel* name, QWidget* parent);
