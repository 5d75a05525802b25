#pragma once
// Amounts read exactly from the server: the driver hands NUMERIC over
// through a double, so statements that sum over many rows, or may meet the
// column's extremes, read the amount as text instead.

#include <QString>
#include <QVariant>

#include "ledger/money.h"

// The column expression that reads `expression` as exact decimal text.
inline QString ExactAmount(const QString& expression) {
  return "CAST(" + expression + " AS VARCHAR(32))";
}

// The value of such a column; NULL (a sum over no rows) gives 0.
inline Money ExactAmountValue(const QVariant& value) {
  if (value.isNull()) return Money();
  return Money::fromPlainText(value.toString().trimmed()).value_or(Money());
}
