/*
 * Turns one command line into a bank debit request file and reports the outcome. Arguments are
 * parsed before the database is touched; a precheck on a short-lived connection then decides
 * between refusing, warning and going on, and only after that is the file written. The precheck
 * hands the writing step the debit date to use and the id of an earlier request, if there is one.
 * Errors and warnings go to standard error, the one-line summary to standard output, and the exit
 * status tells a complete run from one that left patients out.
 */
#include "app/commands/command_debit_request.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/commands/command_arguments.h"
#include "core/bank_holidays.h"
#include "core/billing_month.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/debit_request/debit_request_log.h"
#include "ledger/schema/program_tables.h"

const char kDebitRequestUsage[] =
    "  --debit-request YYYY-MM --out FILE [--date YYYY-MM-DD] [--again]\n"
    "      その月の口座振替依頼データ (全銀協 種別91) を書き出し、依頼として記録します。\n"
    "      --date  引落日 (既定: 設定の引落日、銀行の休業日なら翌営業日)\n"
    "      --again その月の依頼を作成済みでも、もう一度作成します (前の依頼も記録に残ります)\n"
    "      引落日が過ぎていれば作成せず、設定の提出期限 (引落日の何営業日前) を過ぎていれば警告します。\n"
    "      終了コード 0: 書き出した、1: 書き出したが対象外の利用者がいる (標準エラーへ)、\n"
    "      2: エラー (何も書き出していません)\n";

namespace {

// The usage text above states these numbers, so the two have to change together.
constexpr int kRequestLeftOut = 1;
constexpr int kRequestError = 2;

void PrintRequestLine(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

struct DebitRequestArguments {
  QDate month;
  QString out;
  // Empty without --date; it goes to the precheck as it is, and the precheck hands back the date
  // to use.
  std::optional<QDate> date;
  bool again = false;
};

std::optional<DebitRequestArguments> ParseDebitRequestArguments(const QStringList& args) {
  const CommandArguments read =
      ReadCommandArguments(args, {"--debit-request", "請求年月を 2026-11 のように指定します"},
                           {{"--out", "書き出すファイルを1つ指定します"},
                            {"--date", "引落日を 2026-11-27 のように指定します"},
                            {"--again", ""}});
  if (!read.error.isEmpty()) {
    PrintRequestLine(read.error);
    return std::nullopt;
  }
  // Takes one or two month digits, so 2026-1 reads like 2026-01. 2026-13 also fits the pattern and
  // is turned down by the QDate check below.
  static const QRegularExpression yearMonth(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
  DebitRequestArguments parsed;
  const QRegularExpressionMatch m = yearMonth.match(read.value);
  if (!m.hasMatch() || !QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1).isValid()) {
    PrintRequestLine(QStringLiteral("--debit-request の後に請求年月 (例: 2026-11) を指定してください。"));
    return std::nullopt;
  }
  // A month is held as its first day: 2026-11 becomes 2026-11-01.
  parsed.month = QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
  for (const auto& [option, value] : read.options) {
    if (option == "--out") {
      parsed.out = value;
    } else if (option == "--date") {
      // A day that does not exist, such as 2026-11-31, gives an invalid date and ends here.
      const QDate date = QDate::fromString(value, "yyyy-MM-dd");
      if (!date.isValid()) {
        PrintRequestLine(QStringLiteral("引落日が読めません: %1 (例: 2026-11-27)").arg(value));
        return std::nullopt;
      }
      // A typed date on a bank holiday is refused, not moved; the message offers the next business
      // day so that the user can choose it.
      if (IsBankHoliday(date)) {
        PrintRequestLine(QStringLiteral("引落日 %1 は銀行の休業日です (翌営業日は %2)。")
                             .arg(value, NextBankBusinessDay(date).toString("yyyy-MM-dd")));
        return std::nullopt;
      }
      parsed.date = date;
    }
  }
  parsed.again = read.has("--again");
  // Tested after the loop, so a missing --out and an empty value end the same way.
  if (parsed.out.isEmpty()) {
    PrintRequestLine(QStringLiteral("--out で書き出すファイルを指定してください。"));
    return std::nullopt;
  }
  return parsed;
}

// Why the command writes nothing: the settings, a debit date past, or a
// month requested before without --again; empty when it writes.
QString PrecheckRefusal(const DebitRequestPrecheck& precheck, bool again) {
  // The first reason found wins. --again lifts only the last one: a past debit date is refused
  // with it as well.
  if (!precheck.settingsProblem.isEmpty()) return precheck.settingsProblem;
  if (precheck.timing.timing == DebitDateTiming::Past) return precheck.timing.text;
  if (precheck.earlier && !again)
    return EarlierDebitRequestText(*precheck.earlier) +
           QStringLiteral("もう一度作成するときは --again を付けてください（利用者から二重に引き落とされます）。");
  return {};
}

}  // namespace

int RunDebitRequestCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<DebitRequestArguments> args = ParseDebitRequestArguments(app.arguments());
  if (!args) return kRequestError;
  // A relative path is taken from the working directory; an absolute one stays as given.
  const QString target = QDir::current().absoluteFilePath(args->out);
  const QString failed = QStringLiteral("口座振替依頼データを作成できませんでした。\n");
  // Declared outside the try block because the summary after it still needs the result.
  WrittenDebitRequest written;
  try {
    LoadDbSettings();
    DebitRequestPrecheck precheck;
    {
      // The block ends this connection before WriteDebitRequest runs, which is not given one.
      std::unique_ptr<Db> db = OpenWorkDatabase();
      AddMissingProgramTables(*db);
      precheck = PrecheckDebitRequest(*db, args->month, args->date, QDate::currentDate());
    }
    if (const QString refusal = PrecheckRefusal(precheck, args->again); !refusal.isEmpty()) {
      PrintRequestLine(failed + refusal);
      return kRequestError;
    }
    // A late date only warns; the run goes on to write the file.
    if (precheck.timing.timing == DebitDateTiming::Late)
      PrintRequestLine(QStringLiteral("警告: ") + precheck.timing.text);
    std::optional<std::int32_t> againAfter;
    // An earlier request can only be present here together with --again, since PrecheckRefusal has
    // returned otherwise. Its id is passed on; without one, againAfter stays empty.
    if (precheck.earlier) {
      PrintRequestLine(EarlierDebitRequestText(*precheck.earlier) +
                       QStringLiteral("--again により、もう一度作成します。"));
      againAfter = precheck.earlier->requestId;
    }
    written = WriteDebitRequest(target, args->month, precheck.debitDate, againAfter);
  } catch (const LedgerError& error) {
    PrintRequestLine(failed + FailureReason(error));
    return kRequestError;
  }
  const DebitRequest& request = written.request;
  // The three-argument arg() fills %1 to %3; each later arg() fills the lowest marker left, so %4
  // is the number of rows and %5 the total. The line is printed even when patients were left out.
  std::printf("%s\n", QStringLiteral("%1: %2分 引落日 %3 %4件 %5円")
                          .arg(QDir::toNativeSeparators(target), EraMonthText(request.billingMonth),
                               request.debitDate.toString("yyyy/MM/dd"))
                          .arg(request.rows.size())
                          .arg(request.total.toPlainText())
                          .toLocal8Bit()
                          .constData());
  // From here on the file exists, so status 1 must not be read as a failure to write.
  if (request.leftOut.isEmpty()) return 0;
  PrintRequestLine(QStringLiteral("対象外の利用者 %1名:").arg(request.leftOut.size()));
  for (const DebitLeftOut& out : request.leftOut)
    PrintRequestLine(QStringLiteral("%1 %2 %3: %4")
                  .arg(out.patientCode, out.familyName, out.firstName, out.reasonText));
  return kRequestLeftOut;
}
