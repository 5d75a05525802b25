/*
 * Picks a command by the first argument and hands it the whole command line. One table serves both
 * the dispatch and the help text, so a command is added in a single place and its usage lines
 * follow. The dispatch itself makes no Qt application; the command that runs, or the help, makes
 * its own. An empty result is the signal to open the windows, while any number is an exit status.
 */
#include "app/commands/command_line.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/commands/command_accounts.h"
#include "app/commands/command_check.h"
#include "app/commands/command_debit_request.h"
#include "app/commands/command_history.h"
#include "app/commands/command_journal.h"
#include "app/commands/command_statements.h"
#include "app/commands/command_transfers.h"
#include "app/commands/command_yearly_receipts.h"
#include "ledger/accounts/zengin_table.h"

namespace {

struct Command {
  // The option that selects the command, such as "--check".
  const char* option;
  // Its lines in --help.
  const char* usage;
  // Runs it with the whole command line; makes the Qt application it needs.
  int (*run)(int argc, char** argv);
};

// Built on the first call and shared afterwards. The usage pointers refer to arrays that last as
// long as the program, so they can be kept without copying.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      // One entry a command, in the order --help lists them.
      {"--check", kCheckUsage, RunCheckCommand},
      {"--repair", kRepairUsage, RunRepairCommand},
      {"--statements", kStatementsUsage, RunStatementsCommand},
      {"--yearly-receipts", kYearlyReceiptsUsage, RunYearlyReceiptsCommand},
      {"--accounts-import", kAccountsImportUsage, RunAccountsImportCommand},
      {"--accounts-export", kAccountsExportUsage, RunAccountsExportCommand},
      {"--debit-request", kDebitRequestUsage, RunDebitRequestCommand},
      {"--journal", kJournalUsage, RunJournalCommand},
      {"--transfers", kTransfersUsage, RunTransfersCommand},
      {"--history", kHistoryUsage, RunHistoryCommand},
      {"--close", kCloseUsage, RunCloseCommand},
      {"--reopen", kReopenUsage, RunReopenCommand},
  };
  return commands;
}

const char kHelpHead[] =
    "使い方: hoseikyu [コマンド]\n"
    "コマンドなしで起動すると請求残高一覧を開きます。\n"
    "\n";

const char kHelpTail[] =
    "  --help\n"
    "      この説明を表示します。\n"
    "\n"
    "どのオプションの値でもない引数と、コマンドが使わないオプションは標準エラーに名前を挙げ、\n"
    "終了コード 2 で終わります。\n"
    "設定はウィンドウと同じ properity.xml と hoseikyu.ini (プログラムのフォルダ) から読みます。\n";

// Where the bank names come from, and the version of the table there.
QString ZenginHelpLine() {
  // A non-empty problem replaces the version in the text, so --help also shows why bank names
  // cannot be read.
  const QString problem = ZenginTableProblem();
  if (!problem.isEmpty())
    return QString("銀行と支店の名前は %1 (プログラムのフォルダ) から読みます。\n%2\n")
        .arg(kZenginTableFileName, problem);
  return QString("銀行と支店の名前は %1 (プログラムのフォルダ、zengin-code %2) から読みます。\n")
      .arg(kZenginTableFileName, ZenginTableVersion());
}

int PrintHelp(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the program's folder
  std::fputs(kHelpHead, stdout);
  for (const Command& command : Commands()) std::fputs(command.usage, stdout);
  std::fputs(kHelpTail, stdout);
  // The other parts are plain string literals written as they are; this one is a QString and has
  // to be encoded first.
  std::fputs(ZenginHelpLine().toUtf8().constData(), stdout);
  return 0;
}

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
  // The count is tested first because argv[1] may not exist. An argument that does not begin with
  // two dashes, such as -x, also leads to the windows.
  if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0) return std::nullopt;
  // --help is not in the table, so it needs a test of its own.
  if (std::strcmp(argv[1], "--help") == 0) return PrintHelp(argc, argv);
  // The whole option has to match: --checks does not run --check but ends as unknown below.
  for (const Command& command : Commands())
    if (std::strcmp(argv[1], command.option) == 0) return command.run(argc, argv);
  // A mistyped option ends with a status and does not open a window, which a nightly job could not
  // close.
  std::fprintf(stderr, "不明なオプションです: %s\n'hoseikyu --help' で使い方を表示します。\n", argv[1]);
  return 2;
}
