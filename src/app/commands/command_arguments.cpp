/*
 * Assigns command-line arguments to options in one pass from left to right, and turns two kinds of
 * value text into codes and a month. A bare argument belongs to the nearest option before it,
 * provided that option takes a value and has none yet. The first mistake ends the reading with a
 * message in error, so callers look at error before they use value or options.
 */
#include "app/commands/command_arguments.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/billing_month.h"

namespace {

bool IsOption(const QString& argument) { return argument.startsWith(QStringLiteral("--")); }

QString NoValue(const CommandOption& option) {
  return QStringLiteral("%1 の値がありません。").arg(option.name);
}

// "0120 はどのオプションの値でもありません。--codes は 0166,0120 のように…。"
QString BelongsToNoOption(const QString& argument, const CommandOption& before) {
  // The empty form is replaced first because front() needs a non-empty string. A form starting
  // with "0166" then gets a blank before it, one starting with a Japanese character does not.
  QString form = before.valueForm.isEmpty() ? QStringLiteral("値を取りません") : before.valueForm;
  // A blank between Japanese and Latin text, as the other messages have it.
  if (form.front().unicode() < 0x80) form.prepend(' ');
  return QStringLiteral("%1 はどのオプションの値でもありません。%2 は%3。")
      .arg(argument, before.name, form);
}

}  // namespace

bool CommandArguments::has(const QString& option) const {
  for (const auto& [name, value] : options)
    if (name == option) return true;
  return false;
}

CommandArguments ReadCommandArguments(const QStringList& arguments, const CommandOption& command,
                                      const QList<CommandOption>& options) {
  CommandArguments read;
  // The option the next argument may be the value of, and whether it has
  // its value already.
  const CommandOption* last = &command;
  bool lastHasValue = false;
  const auto waitsForValue = [&] { return !last->valueForm.isEmpty() && !lastHasValue; };
  // Index 0 is the program and 1 the command's own option, so reading starts at 2; with nothing
  // after them the result is empty and without error.
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (IsOption(argument)) {
      // The command's own value is the command's to ask for.
      if (last != &command && waitsForValue()) {
        read.error = NoValue(*last);
        return read;
      }
      const auto it = std::find_if(options.cbegin(), options.cend(),
                                   [&](const CommandOption& o) { return o.name == argument; });
      if (it == options.cend()) {
        read.error =
            QStringLiteral("%1 には使えないオプションです: %2").arg(command.name, argument);
        return read;
      }
      last = &*it;
      lastHasValue = false;
      // An option without a value is recorded at once, one with a value when that value arrives,
      // which keeps the list in command-line order.
      if (last->valueForm.isEmpty()) read.options.append({last->name, QString()});
      continue;
    }
    // In "--codes 0166 0120" the first code fills the option, so 0120 is refused here, as is a
    // bare argument after an option that takes no value.
    if (!waitsForValue()) {
      read.error = BelongsToNoOption(argument, *last);
      return read;
    }
    if (last == &command)
      read.value = argument;
    else
      read.options.append({last->name, argument});
    lastHasValue = true;
  }
  // The check inside the loop runs when another option follows, so an option at the very end needs
  // it once more.
  if (last != &command && waitsForValue()) read.error = NoValue(*last);
  return read;
}

QStringList CodesOfArgument(const QString& value) {
  QStringList codes = value.split(',', Qt::SkipEmptyParts);
  for (QString& code : codes) code = code.trimmed();
  // Splitting drops empty parts, but a part of blanks becomes empty only after trimming: "0166,
  // ,0120," ends as 0166 and 0120. Repeated codes are kept.
  codes.removeAll(QString());
  return codes;
}

std::optional<QDate> MonthOfArgument(const QString& text) {
  static const QRegularExpression yearMonth(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
  if (const QRegularExpressionMatch m = yearMonth.match(text.trimmed()); m.hasMatch()) {
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    // "2026-1" gives 1 January 2026. "2026-13" fits the pattern but is no date, and it is turned
    // down here without a try at the other date forms.
    if (date.isValid()) return date;
    return std::nullopt;
  }
  if (const std::optional<QDate> date = ParseDateText(text)) return MonthStart(*date);
  return std::nullopt;
}
