/*
 * Exports the sales and receipts of a span of billing months as an accounting import file. The
 * command line becomes a period, a path and perhaps a product; the journal is then prepared on a
 * short-lived connection, which also looks up earlier exports, and the file is written from the
 * prepared data. Earlier exports cause warnings and do not stop the run. The summary line is built
 * from the export record that the writing step returns.
 */
#include "app/commands/command_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/commands/command_arguments.h"
#include "core/billing_month.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/journal/journal_export.h"
#include "ledger/schema/program_tables.h"

const char kJournalUsage[] =
    "  --journal YYYY-MM[..YYYY-MM] --out FILE [--product yayoi|freee|mf]\n"
    "      その期間 (請求年月) の売上と入金の仕訳を、会計ソフトの取込形式で書き出し、記録します。\n"
    "      --product 会計ソフト (yayoi: 弥生会計、freee、mf: マネーフォワード。既定: 設定の会計ソフト)\n"
    "      勘定科目などは会計ソフト連携の設定に従います。書き出したことのある月を含むときは警告します。\n"
    "      終了コード 0: 書き出した、2: エラー (何も書き出していません)\n";

namespace {

// There is no status 1 here: a repeated export is only warned about and still ends with 0.
constexpr int kJournalError = 2;

void PrintJournalLine(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

struct JournalArguments {
  JournalPeriod period;
  QString out;
  // Empty without --product; PrepareJournal then receives no product, and the usage text promises
  // the one from the settings.
  std::optional<JournalProduct> product;
};

// "2026-04..2027-03", or one month.
std::optional<JournalPeriod> PeriodOfArgument(const QString& text) {
  // Without ".." the list has one element, so first() and last() are the same: 2026-12 becomes a
  // period of one month. 2026-04..2027-03 gives two ends and twelve months, and three parts are
  // refused.
  const QStringList ends = text.split("..");
  if (ends.size() > 2) return std::nullopt;
  const std::optional<QDate> first = MonthOfArgument(ends.first());
  const std::optional<QDate> last = MonthOfArgument(ends.last());
  // Equal ends pass; a period that runs backwards does not.
  if (!first || !last || *last < *first) return std::nullopt;
  return JournalPeriod{*first, *last};
}

std::optional<JournalArguments> ParseJournalArguments(const QStringList& args) {
  const CommandArguments read = ReadCommandArguments(
      args, {"--journal", "請求年月を 2026-12 または 2026-04..2027-03 のように指定します"},
      {{"--out", "書き出すファイルを1つ指定します"},
       {"--product", "yayoi、freee、mf のどれかを指定します"}});
  if (!read.error.isEmpty()) {
    PrintJournalLine(read.error);
    return std::nullopt;
  }
  JournalArguments parsed;
  const std::optional<JournalPeriod> period = PeriodOfArgument(read.value);
  if (!period) {
    PrintJournalLine(QStringLiteral("--journal の後に請求年月 (例: 2026-12 または 2026-04..2027-03) "
                                    "を指定してください。"));
    return std::nullopt;
  }
  parsed.period = *period;
  for (const auto& [option, value] : read.options) {
    if (option == "--out") parsed.out = value;
    // Everything below this line deals with --product alone.
    if (option != "--product") continue;
    parsed.product = JournalProductFromKey(value);
    // An unknown name is an error and does not fall back to the default product, which would write
    // a file in another format than the one asked for.
    if (!parsed.product) {
      PrintJournalLine(QStringLiteral("会計ソフトが読めません: %1 (yayoi、freee、mf のどれか)").arg(value));
      return std::nullopt;
    }
  }
  if (parsed.out.isEmpty()) {
    PrintJournalLine(QStringLiteral("--out で書き出すファイルを指定してください。"));
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

int RunJournalCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<JournalArguments> args = ParseJournalArguments(app.arguments());
  if (!args) return kJournalError;
  const QString target = QDir::current().absoluteFilePath(args->out);
  LoggedJournalExport logged;
  try {
    LoadDbSettings();
    PreparedJournal prepared;
    {
      // This connection is closed at the end of the block, before the file is written; prepared
      // carries what the writing needs.
      std::unique_ptr<Db> db = OpenWorkDatabase();
      AddMissingProgramTables(*db);
      prepared = PrepareJournal(*db, args->period, args->product);
      const QList<LoggedJournalExport> earlier = EarlierJournalExports(*db, args->period);
      // The loop's logged hides the outer one, which is not filled until the file has been
      // written.
      for (const LoggedJournalExport& logged : earlier)
        PrintJournalLine(QStringLiteral("警告: ") + EarlierJournalExportText(logged));
      // Printed once, after the line for each earlier export.
      if (!earlier.isEmpty()) PrintJournalLine(QStringLiteral("警告: ") + kJournalTwiceWarning);
    }
    logged = WriteJournalExport(target, prepared);
  } catch (const LedgerError& error) {
    PrintJournalLine(QStringLiteral("仕訳を書き出せませんでした。\n") + FailureReason(error));
    return kJournalError;
  }
  // The figures come from the returned record, not from the arguments. A record without a product
  // leaves its name blank.
  std::printf("%s\n", QStringLiteral("%1: %2分 %3形式 %4件 売上 %5 入金 %6")
                          .arg(QDir::toNativeSeparators(target), JournalPeriodText(logged.period),
                               logged.product ? JournalProductName(*logged.product) : QString())
                          .arg(logged.entryCount)
                          .arg(YenText(logged.sales), YenText(logged.receipts))
                          .toLocal8Bit()
                          .constData());
  return 0;
}
