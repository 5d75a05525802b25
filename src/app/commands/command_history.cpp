/*
 * Backs three commands: listing the change log, closing billing months and reopening one. Each
 * builds the Qt application, reads its arguments, opens the database through a shared helper and
 * prints its result on standard output. Arguments that cannot be read end with their own status
 * before the database is opened, while a LedgerError from the database work ends with another.
 * Patient codes are the exception: they can be checked only once the patients have been read.
 */
#include "app/commands/command_history.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <map>
#include <memory>
#include <variant>

#include "app/commands/command_arguments.h"
#include "core/billing_month.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/check/ledger_check.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/history/change_history.h"
#include "ledger/patients/patients.h"
#include "ledger/schema/program_tables.h"
#include "ledger/statements/statement_run.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

void PrintHistoryLine(FILE* out, const QString& text) {
  // Writes UTF-8 whatever the system's locale, to both streams, so redirected output has one
  // encoding.
  std::fputs((text + "\n").toUtf8().constData(), out);
}

// Hands the status back so that a caller can print the message and leave in one return statement.
int FailWith(int status, const QString& message) {
  PrintHistoryLine(stderr, message);
  return status;
}

const CommandOption kFromOption{"--from", "2026-11-01 のように年-月-日で指定します"};
const CommandOption kToOption{"--to", "2026-11-30 のように年-月-日で指定します"};
const CommandOption kReasonOption{"--reason", "解除する理由を1つ指定します"};

std::optional<QDate> DayOfArgument(const QString& text) {
  // Blanks around the date are accepted; a day that does not exist, such as 2026-11-31, gives
  // nothing.
  const QDate day = QDate::fromString(text.trimmed(), "yyyy-MM-dd");
  if (day.isValid()) return day;
  return std::nullopt;
}

// A field of a tab-separated line: tabs and line ends become blanks.
QString Field(QString text) {
  // The pair \r\n has to go first: replacing \n before it would leave a stray \r in the line.
  // "a\r\nb\tc" becomes "a / b c".
  text.replace("\r\n", " / ").replace('\n', " / ").replace('\t', ' ');
  return text;
}

// Builds eight columns in a fixed order. A column without a value stays as an empty string, so the
// later ones keep their position.
QString HistoryLine(const ChangeEntry& e, const std::map<std::int32_t, PatientLabel>& labels) {
  QString patient;
  if (e.patientId) {
    const auto it = labels.find(*e.patientId);
    // A patient without a label, or with an empty code, is shown by id in brackets, such as [42],
    // so the change can still be traced. A change that concerns no patient leaves the column
    // empty.
    patient = it != labels.end() && !it->second.code.isEmpty() ? it->second.code
                                                               : "[" + QString::number(*e.patientId) + "]";
  }
  return QStringList{e.changedAt.toString("yyyy-MM-dd HH:mm:ss"), e.operation, Field(e.detail),
                     Field(e.osUser), Field(e.machine), patient,
                     e.billingMonth.isValid() ? e.billingMonth.toString("yyyy-MM") : QString(),
                     Field(DescribeChange(e))}
      .join('\t');
}

struct HistoryArguments {
  ChangeFilter filter;
  // Kept as typed, because turning codes into ids needs the database. Without a value the patient
  // filter is left alone.
  std::optional<QStringList> codes;
};

// The arguments, or the exit status and its message already printed.
std::variant<HistoryArguments, int> ReadHistoryArguments(const QStringList& arguments) {
  const CommandArguments read = ReadCommandArguments(arguments, {"--history", ""},
                                                     {kCodesOption, kFromOption, kToOption});
  if (!read.error.isEmpty()) return FailWith(kExitBadArguments, read.error);
  HistoryArguments parsed;
  for (const auto& [option, value] : read.options) {
    if (option == kCodesOption.name) {
      parsed.codes = CodesOfArgument(value);
      // A value that yields no code is an error, so a slip in the argument does not run as some
      // other selection.
      if (parsed.codes->isEmpty()) return FailWith(kExitBadArguments, "--codes に利用者コードがありません。");
      continue;
    }
    // Codes have been dealt with above, so what is left is --from or --to. Both need a date, and
    // the option's name picks the end of the range it sets.
    const std::optional<QDate> day = DayOfArgument(value);
    if (!day) return FailWith(kExitBadArguments, option + " の日付が読めません: " + value);
    (option == kFromOption.name ? parsed.filter.from : parsed.filter.to) = *day;
  }
  // Compared only when both ends are given; one alone leaves the range open. Equal dates pass and
  // select a single day.
  if (parsed.filter.from.isValid() && parsed.filter.to.isValid() && parsed.filter.from > parsed.filter.to)
    return FailWith(kExitBadArguments, "--from の日付が --to の日付より後です。");
  return parsed;
}

std::unique_ptr<Db> OpenWithHistory() {
  // The settings come first because OpenWorkDatabase takes no arguments, and the tables last
  // because adding them needs the connection.
  LoadDbSettings();
  std::unique_ptr<Db> db = OpenWorkDatabase();
  AddMissingProgramTables(*db);
  return db;
}

}  // namespace

int RunHistoryCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto read = ReadHistoryArguments(app.arguments());
  if (const int* status = std::get_if<int>(&read)) return *status;
  // A copy, since read is const and the patient ids are filled in below.
  HistoryArguments args = std::get<HistoryArguments>(read);
  try {
    std::unique_ptr<Db> db = OpenWithHistory();
    if (args.codes) {
      QStringList unknown;
      // Searches all patients, not just the listed ones, so the history of someone no longer on
      // the list can be asked for.
      args.filter.patientIds = PatientIdsOfCodes(ReadPatients(*db, PatientScope::All), *args.codes, &unknown);
      // One unknown code stops the whole listing before a line is printed, and the message names
      // every unknown code.
      if (!unknown.isEmpty())
        return FailWith(kExitBadArguments, "利用者コードが見つかりません: " + unknown.join(", "));
    }
    // Read once into a map, so that a line costs a lookup and not a query.
    const std::map<std::int32_t, PatientLabel> labels = ReadPatientLabels(*db);
    for (const ChangeEntry& entry : ReadChanges(*db, args.filter))
      PrintHistoryLine(stdout, HistoryLine(entry, labels));
    return kExitDone;
  } catch (const LedgerError& error) {
    return FailWith(kExitFailed, "変更履歴を読めませんでした: " + FailureReason(error));
  }
}

int RunCloseCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const CommandArguments read =
      ReadCommandArguments(app.arguments(), {"--close", "2026-11 のように年-月で指定します"}, {});
  if (!read.error.isEmpty()) return FailWith(kExitBadArguments, read.error);
  const std::optional<QDate> month = MonthOfArgument(read.value);
  if (!month) return FailWith(kExitBadArguments, "締める月が読めません: " + read.value);
  try {
    std::unique_ptr<Db> db = OpenWithHistory();
    // CloseMonths returns the text to show; a refusal arrives as a LedgerError and is reported
    // below.
    PrintHistoryLine(stdout, CloseMonths(*db, *month));
    return kExitDone;
  } catch (const LedgerError& error) {
    return FailWith(kExitFailed, "締められませんでした: " + FailureReason(error));
  }
}

int RunReopenCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const CommandArguments read = ReadCommandArguments(
      app.arguments(), {"--reopen", "2026-11 のように年-月で指定します"}, {kReasonOption});
  if (!read.error.isEmpty()) return FailWith(kExitBadArguments, read.error);
  const std::optional<QDate> month = MonthOfArgument(read.value);
  if (!month) return FailWith(kExitBadArguments, "締めを解除する月が読めません: " + read.value);
  QString reason;
  // --reason is the only option declared for this command, so the value found here is the reason.
  for (const auto& [option, value] : read.options) reason = value;
  // A reason of blanks counts as missing. The text itself is passed on untrimmed.
  if (reason.trimmed().isEmpty()) return FailWith(kExitBadArguments, "--reason で締めを解除する理由を指定してください。");
  try {
    std::unique_ptr<Db> db = OpenWithHistory();
    PrintHistoryLine(stdout, ReopenMonth(*db, *month, reason));
    return kExitDone;
  } catch (const LedgerError& error) {
    return FailWith(kExitFailed, "締めを解除できませんでした: " + FailureReason(error));
  }
}
