/*
 * Renders one month's statements into a single PDF and records the run. Once the arguments are
 * read, the settings, the office data and the selected statements are loaded, and a problem at any
 * of these steps ends the command with a message. The PDF is drawn inside a callback that
 * IssueStatementRun calls with the receipt numbers, because the pages must show them. The same
 * database connection therefore stays open from the first read to the end of the run.
 */
#include "app/commands/command_statements.h"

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
#include "core/billing_month.h"
#include "ledger/schema/program_tables.h"
#include "document/statements_document.h"
#include "ledger/statements/statement_run.h"

const char kStatementsUsage[] =
    "  --statements YYYY-MM --out FILE.pdf [--kind both|invoice|receipt] [--codes CODE,CODE,...]\n"
    "      その月の請求書兼領収書を利用者1名につき1ページの PDF に書き出します。\n"
    "      --kind   both: 請求書兼領収書 (既定)、invoice: 請求書のみ、receipt: 領収書のみ\n"
    "      --codes  利用者コードで利用者を選びます (既定: 一覧に表示される全員)\n"
    "      発行日は今日です。請求も入金もない利用者のページは作りません。\n"
    "      終了コード 0: 書き出した、1: 書き出せなかった (理由を標準エラーへ)、2: 引数の誤り\n";

namespace {

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

struct Arguments {
  QDate month;
  QString out;
  StatementKind kind = StatementKind::Both;
  // Without a value the request carries no patient ids. An empty list does not get this far,
  // because the parser refuses it.
  std::optional<QStringList> codes;
};

void PrintError(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The match is exact, so "Both" or "INVOICE" gives nothing and is reported as a mistake.
std::optional<StatementKind> ParseKind(const QString& text) {
  if (text == "both") return StatementKind::Both;
  if (text == "invoice") return StatementKind::Invoice;
  if (text == "receipt") return StatementKind::Receipt;
  return std::nullopt;
}

// Reads the arguments after --statements; on a mistake says why and gives
// nothing.
std::optional<Arguments> ParseArguments(const QStringList& args) {
  const CommandArguments read =
      ReadCommandArguments(args, {"--statements", "請求年月を 2026-11 のように指定します"},
                           {{"--out", "書き出す PDF ファイルを1つ指定します"},
                            {"--kind", "both, invoice, receipt のどれかを指定します"},
                            kCodesOption});
  if (!read.error.isEmpty()) {
    PrintError(read.error);
    return std::nullopt;
  }
  Arguments parsed;
  // Tested apart from an unreadable month so that a missing one gets a message of its own.
  if (read.value.isEmpty()) {
    PrintError(QStringLiteral("--statements の後に請求年月 (例: 2026-11) を指定してください。"));
    return std::nullopt;
  }
  const std::optional<QDate> month = MonthOfArgument(read.value);
  if (!month) {
    PrintError(QStringLiteral("請求年月が読めません: %1 (例: 2026-11)").arg(read.value));
    return std::nullopt;
  }
  parsed.month = *month;
  for (const auto& [option, value] : read.options) {
    if (option == "--out") {
      parsed.out = value;
    } else if (option == "--kind") {
      const std::optional<StatementKind> kind = ParseKind(value);
      if (!kind) {
        PrintError(QStringLiteral("--kind は both, invoice, receipt のどれかです: %1").arg(value));
        return std::nullopt;
      }
      parsed.kind = *kind;
    } else if (option == kCodesOption.name) {
      parsed.codes = CodesOfArgument(value);
      if (parsed.codes->isEmpty()) {
        PrintError(QStringLiteral("--codes に利用者コードがありません。"));
        return std::nullopt;
      }
    }
  }
  if (parsed.out.isEmpty()) {
    PrintError(QStringLiteral("--out で書き出す PDF ファイルを指定してください。"));
    return std::nullopt;
  }
  return parsed;
}

// Does the work after parsing and returns the exit status. Reading and issuing have separate try
// blocks because a failure while issuing may have to deal with a PDF that is already there.
int WriteStatements(const Arguments& args) {
  LoadDbSettings();
  StatementRequest request{
      .month = args.month, .issueDate = QDate::currentDate(), .kind = args.kind};
  OfficeInfo office;
  StatementSelection selection;
  // Declared outside the try block because issuing the run below uses the same connection.
  std::unique_ptr<Db> db;
  try {
    db = OpenWorkDatabase();
    AddMissingProgramTables(*db);
    office = LoadOfficeInfo(*db);
    // Stops before any statement is selected, numbered or drawn.
    if (const QString problem = PrintingProblem(office); !problem.isEmpty()) {
      PrintError(problem);
      return kFailed;
    }
    if (args.codes) {
      QStringList unknown;
      // Only listed patients are searched, so the code of a patient off the list counts as
      // unknown. That ends with status 1, not with the status for bad arguments, since it shows
      // only after the database has been read.
      request.patientIds =
          PatientIdsOfCodes(ReadPatients(*db, PatientScope::Listed), *args.codes, &unknown);
      if (!unknown.isEmpty()) {
        PrintError(QStringLiteral("一覧にない利用者コードです: %1").arg(unknown.join(", ")));
        return kFailed;
      }
    }
    selection = ReadAndSelectStatements(*db, request);
  } catch (const LedgerError& error) {
    PrintError(QStringLiteral("データベースを読めませんでした。\n") + FailureReason(error));
    return kFailed;
  }
  // A selection reports its problem as text and not as an exception, so the catch above does not
  // cover it.
  if (!selection.problem.isEmpty()) {
    PrintError(selection.problem);
    return kFailed;
  }
  // A notice only; the PDF is still made.
  if (const QString warning = UnnamedIssuerWarning(office); !warning.isEmpty())
    PrintError(QStringLiteral("注意: ") + warning);
  const QString target = QDir::current().absoluteFilePath(args.out);
  TerminalProgress line(QStringLiteral("PDFファイルを作成しています..."));
  // Kept outside the callback because it is needed afterwards: to see whether drawing failed when
  // IssueStatementRun returns, and to clean up when it throws.
  document::Outcome outcome;
  try {
    IssueStatementRun(
        *db, StatementRunLogOf(request, selection.statements, target),
        StatementReceipts(selection.statements, args.kind),
        [&](const QHash<std::int32_t, ReceiptNumber>& numbers) -> std::optional<QString> {
          // The receipt numbers are known only inside the callback, so the statements get them
          // here, just before drawing.
          const QList<Statement> numbered = WithReceiptNumbers(selection.statements, numbers);
          outcome = document::WritePdf(target, StatementKindTitle(args.kind),
                                       StatementsDocument(numbered, office, request,
                                                          &line.progress()));
          // Returning nothing tells IssueStatementRun that there is no file; the path is returned
          // only after a successful write.
          if (!outcome.ok()) return std::nullopt;
          return target;
        });
  } catch (const LedgerError& error) {
    // The progress line is ended before the message, so that the two do not run together on the
    // terminal.
    line.finish();
    // An error can come after the PDF was written, when the run could not be recorded.
    // DiscardUnrecordedRun gets the path and the outcome to deal with that file, and its text
    // precedes the reason.
    PrintError(DiscardUnrecordedRun(target, outcome) + FailureReason(error));
    return kFailed;
  }
  line.finish();
  // A failed drawing comes back without an exception, so it has to be tested here before success
  // is reported.
  if (!outcome.ok()) {
    PrintError(outcome.message);
    return kFailed;
  }
  // Notes go to standard error and leave the status at 0, which keeps standard output to the one
  // summary line.
  for (const QString& note : selection.notes) PrintError(QStringLiteral("注意: ") + note);
  // The first arg() fills %1 to %3; the following ones fill %4 with the pages, %5 with the
  // statements and %6 with the patients skipped.
  std::printf("%s\n", QStringLiteral("%1: %2 %3分 %4ページ (利用者%5名、ページなし%6名)")
                          .arg(QDir::toNativeSeparators(target), StatementKindTitle(args.kind),
                               EraMonthText(args.month))
                          .arg(outcome.pages)
                          .arg(selection.statements.size())
                          .arg(selection.skipped)
                          .toLocal8Bit()
                          .constData());
  return 0;
}

}  // namespace

int RunStatementsCommand(int argc, char** argv) {
  // Pages are drawn with Qt's painter, which needs a GUI application, but no
  // display: a nightly job has none.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable has to be set before this line, because the constructor reads it.
  QGuiApplication app(argc, argv);
  const std::optional<Arguments> args = ParseArguments(app.arguments());
  if (!args) return kBadArguments;
  return WriteStatements(*args);
}
