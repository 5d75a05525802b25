/*
 * Gives each error a QString message and a byte string for what().
 */
#include "core/errors.h"

// toStdString() encodes as UTF-8, so what() keeps the Japanese text.
LedgerError::LedgerError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

LedgerError::LedgerError(const QString& message, const std::string& detail)
    : std::runtime_error(detail), message_(message) {}

WorkCancelled::WorkCancelled() : LedgerError(QStringLiteral("キャンセルしました。")) {}
