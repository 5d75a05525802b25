#include "screens/common/load_error.h"

#include "db/database.h"
#include "core/pattern.h"

namespace {

// The number shown for a filter text that is not a valid pattern (an
// unclosed "[").
constexpr int kBadPatternErrorNumber = 93;

}  // namespace

LoadError LoadErrorOf(const std::exception& error) {
  if (const auto* dbError = dynamic_cast<const DbError*>(&error))
    return {dbError->number(), dbError->description()};
  if (const auto* patternError = dynamic_cast<const PatternError*>(&error))
    return {kBadPatternErrorNumber, patternError->message()};
  if (const auto* ledgerError = dynamic_cast<const LedgerError*>(&error))
    return {-1, ledgerError->message()};
  return {-1, QString::fromStdString(error.what())};
}

QString LoadErrorText(const LoadError& error) {
  return "読み込み中にエラーが発生しました (エラー番号:" + QString::number(error.number) + ":" +
         error.description + ")";
}
