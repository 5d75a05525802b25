#pragma once
// Reading a command's arguments, one way for every command: which argument
// is the value of which option, so that an argument that belongs to no
// option is named with the form the option before it expects
// (「0120 はどのオプションの値でもありません。--codes は 0166,0120 のように
// コンマで区切って指定します。」), and an option the command does not take is
// named too.  What a value says is for the command to check.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// An option of a command, or the command's own option (--statements).
struct CommandOption {
  QString name;  // "--codes"
  // How its one value is given, said after the option's name: "0166,0120
  // のようにコンマで区切って指定します".  Empty: the option takes no value.
  QString valueForm;
};

struct CommandArguments {
  // The command's own value ("2026-11"); empty when not given.
  QString value;
  // The options given, in their order, each with its value (empty for an
  // option that takes none).
  QList<std::pair<QString, QString>> options;
  // Set when the command line cannot be read: the message for standard
  // error.
  QString error;

  bool has(const QString& option) const;
};

// `arguments` as QCoreApplication::arguments() gives them: the program, the
// command's option, then the rest.  An argument beginning with "--" is an
// option, never a value.
CommandArguments ReadCommandArguments(const QStringList& arguments, const CommandOption& command,
                                      const QList<CommandOption>& options);

// --codes of the commands that pick patients, and the codes its value names
// ("0166, 0120": blanks around a code dropped; empty when it names none).
inline const CommandOption kCodesOption{
    QStringLiteral("--codes"), QStringLiteral("0166,0120 のようにコンマで区切って指定します")};
QStringList CodesOfArgument(const QString& value);

// A billing month given as YYYY-MM, or as any day or era month the month
// field takes; its first day.  Nothing for a text that names no month.
std::optional<QDate> MonthOfArgument(const QString& text);
