/*
 * Turns a year and an output path from the command line into one PDF of yearly receipts. The
 * arguments are parsed into a request first, so a wrong one ends the command before the database
 * is opened. The receipts are then read, and the PDF is written inside the issuing step, which
 * hands over the receipt numbers the pages carry. Errors and notices go to standard error, the
 * closing summary to standard output.
 */
#include "app/commands/command_yearly_receipts.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/commands/command_arguments.h"
#include "app/commands/terminal_progress.h"
#include "db/database.h"
#include "db/settings.h"
#include "document/statements_document.h"
#include "document/yearly_receipt_page.h"
#include "ledger/schema/program_tables.h"
#include "ledger/statements/statement_run.h"

const char kYearlyReceiptsUsage[] =
    "  --yearly-receipts YYYY --out FILE.pdf [--codes CODE,CODE,...]\n"
    "      その年 (入金日で1月1日から12月31日) の年間領収書（医療費控除用）を PDF に書き出します。\n"
    "      --codes  利用者コードで利用者を選びます (既定: 一覧に表示される全員)\n"
    "      その年の入金がない利用者のページは作りません。発行日は今日です。\n"
    "      終了コード 0: 書き出した、2: 誤り (理由を標準エラーへ、ファイルは作りません)\n";

namespace {

constexpr int kYearlyError = 2;

void PrintYearlyError(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Prints the reason itself before giving nothing, so the caller only returns the error status. The
// path comes back through `out`, which must be empty on entry, because emptiness is how a missing
// --out is noticed.
std::optional<YearlyReceiptRequest> ParseYearlyArguments(const QStringList& args, QString* out) {
  const CommandArguments read =
      ReadCommandArguments(args, {"--yearly-receipts", "年を 2026 のように指定します"},
                           {{"--out", "書き出す PDF ファイルを1つ指定します"}, kCodesOption});
  if (!read.error.isEmpty()) {
    PrintYearlyError(read.error);
    return std::nullopt;
  }
  YearlyReceiptRequest request;
  static const QRegularExpression yearPattern(QStringLiteral("^\\d{4}$"));
  // Exactly four digits after trimming, so toInt below cannot fail: "2026" passes, "26" and
  // "2026年" do not.
  if (!yearPattern.match(read.value.trimmed()).hasMatch()) {
    PrintYearlyError(QStringLiteral("--yearly-receipts の後に年 (例: 2026) を指定してください。"));
    return std::nullopt;
  }
  request.year = read.value.trimmed().toInt();
  if (request.year < 1990 || request.year > 2200) {
    PrintYearlyError(QStringLiteral("年が範囲外です: %1").arg(read.value));
    return std::nullopt;
  }
  for (const auto& [option, value] : read.options) {
    if (option == "--out") {
      *out = value;
    } else if (option == kCodesOption.name) {
      // The codes stay unset unless the option is given, which stands for everyone listed; an
      // option holding no code is refused rather than taken as that.
      request.codes = CodesOfArgument(value);
      if (request.codes->isEmpty()) {
        PrintYearlyError(QStringLiteral("--codes に利用者コードがありません。"));
        return std::nullopt;
      }
    }
  }
  if (out->isEmpty()) {
    PrintYearlyError(QStringLiteral("--out で書き出す PDF ファイルを指定してください。"));
    return std::nullopt;
  }
  return request;
}

int WriteYearlyReceipts(YearlyReceiptRequest request, const QString& out) {
  LoadDbSettings();
  // Taken once, so that a run passing midnight keeps one issue date.
  request.issueDate = QDate::currentDate();
  OfficeInfo office;
  YearlyReceiptRun run;
  std::unique_ptr<Db> db;
  try {
    db = OpenWorkDatabase();
    AddMissingProgramTables(*db);
    office = LoadOfficeInfo(*db);
    if (const QString problem = PrintingProblem(office); !problem.isEmpty()) {
      PrintYearlyError(problem);
      return kYearlyError;
    }
    run = ReadYearlyReceipts(*db, request);
  } catch (const LedgerError& error) {
    PrintYearlyError(QStringLiteral("データベースを読めませんでした。\n") + FailureReason(error));
    return kYearlyError;
  }
  if (!run.problem.isEmpty()) {
    PrintYearlyError(run.problem);
    return kYearlyError;
  }
  if (const QString warning = UnnamedIssuerWarning(office); !warning.isEmpty())
    PrintYearlyError(QStringLiteral("注意: ") + warning);
  for (const QString& warning : run.warnings) PrintYearlyError(QStringLiteral("注意: ") + warning);
  const QString target = QDir::current().absoluteFilePath(out);
  TerminalProgress line(QStringLiteral("PDFファイルを作成しています..."));
  // Declared outside the try block because the callback sets it and both the handler and the check
  // after it read it.
  document::Outcome outcome;
  try {
    IssueStatementRun(
        *db, YearlyRunLog(request.year, run.receipts, target), YearlyReceiptsToIssue(run.receipts),
        [&](const QHash<std::int32_t, ReceiptNumber>& numbers) -> std::optional<QString> {
          // The numbers are known only inside this callback, so the PDF has to be written here and
          // not before the call.
          const QList<YearlyReceipt> numbered = WithReceiptNumbers(run.receipts, numbers);
          outcome = document::WritePdf(
              target, YearlyReceiptTitle(),
              YearlyReceiptsDocument(numbered, office, request.issueDate, &line.progress()));
          if (!outcome.ok()) return std::nullopt;
          return target;
        });
  } catch (const LedgerError& error) {
    // The progress line must end before anything is printed, or the message would run on behind
    // it.
    line.finish();
    PrintYearlyError(DiscardUnrecordedRun(target, outcome) + FailureReason(error));
    return kYearlyError;
  }
  line.finish();
  if (!outcome.ok()) {
    PrintYearlyError(outcome.message);
    return kYearlyError;
  }
  std::printf("%s\n", QStringLiteral("%1: %2 %3年 %4ページ (利用者%5名、ページなし%6名)")
                          .arg(QDir::toNativeSeparators(target), YearlyReceiptTitle())
                          .arg(request.year)
                          .arg(outcome.pages)
                          .arg(run.receipts.size())
                          .arg(run.skipped)
                          .toLocal8Bit()
                          .constData());
  return 0;
}

}  // namespace

int RunYearlyReceiptsCommand(int argc, char** argv) {
  // Set before the application object, which picks its platform plugin when constructed; offscreen
  // lets the command run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString out;
  const std::optional<YearlyReceiptRequest> request = ParseYearlyArguments(app.arguments(), &out);
  if (!request) return kYearlyError;
  return WriteYearlyReceipts(*request, out);
}
