/*
 * Checks the ledger for breaks and rebuilds its balance rows, printing tab-separated lines for
 * other tools to read. Both commands read their arguments first, then load the settings and open
 * the database, refusing one without its three ledger tables. The check lists breaks and a
 * summary. The repair without --yes prints the planned rows and stops; with --yes it runs the
 * repair and then reports what remains. The exit status is chosen from the breaks or planned rows
 * left at the end.
 */
#include "app/commands/command_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <map>
#include <memory>

#include "app/commands/command_arguments.h"
#include "app/commands/terminal_progress.h"
#include "core/billing_month.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/check/ledger_check.h"
#include "ledger/check/ledger_repair.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/schema/ledger_tables.h"

namespace {

// Output is UTF-8 whatever the locale, so a redirected listing has the same bytes on each machine.
void PrintLine(FILE* out, const QString& text) {
  std::fputs((text + "\n").toUtf8().constData(), out);
}

// Returns the error status so that a caller can print its message and leave in one statement.
int Fail(const QString& message) {
  PrintLine(stderr, message);
  return 2;
}

// A missing amount prints as "-", which keeps it apart from a stored zero.
QString AmountText(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString("-");
}

// The patients' codes; a patient the billing product no longer lists shows
// its id in brackets.
class PatientCodes {
 public:
  // The labels are read once here; later lookups use the map and need no query, however many rows
  // are printed.
  explicit PatientCodes(Db& db) : labels_(ReadPatientLabels(db)) {}
  QString operator()(std::int32_t patientId) const {
    const auto it = labels_.find(patientId);
    // A patient without a label and one with an empty code look the same: id 17 prints as [17].
    if (it == labels_.end() || it->second.code.isEmpty())
      return "[" + QString::number(patientId) + "]";
    return it->second.code;
  }

 private:
  std::map<std::int32_t, PatientLabel> labels_;
};

// A catalogue that cannot be read fails as such, not as missing tables.
bool HasLedgerTables(Db& db) { return ExistingLedgerTables(db).size() == 3; }

std::unique_ptr<Db> OpenLedger() {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  // A missing table stops the command here, before any ledger row is read; the tables are not
  // created by this function.
  if (!HasLedgerTables(*db))
    throw SetupError("帳簿のテーブル (seikyu, nyukin, zandaka) がありません。"
                     "プログラムを一度ウィンドウで起動して作成してください。");
  return db;
}

void PrintBreaks(const std::vector<LedgerBreak>& breaks, const PatientCodes& codes) {
  for (const LedgerBreak& b : breaks)
    PrintLine(stdout, QStringList{codes(b.patientId), b.claimDate.toString("yyyy-MM"),
                                  QString::number(static_cast<int>(b.rule)), AmountText(b.stored),
                                  AmountText(b.expected)}
                          .join('\t'));
}

void PrintSummary(const std::vector<LedgerBreak>& breaks) {
  const QStringList lines = LedgerBreakSummary(breaks);
  // The first summary line starts at the margin and the following ones are indented by two blanks.
  for (qsizetype i = 0; i < lines.size(); ++i) PrintLine(stdout, (i == 0 ? "" : "  ") + lines[i]);
}

// The repair never writes into closed months: their breaks, if any, are
// named as such.
void PrintClosedMonthBreaks(Db& db, const std::vector<LedgerBreak>* breaks) {
  const std::optional<QDate> closedThrough = ClosedThrough(db);
  // With no month closed there is nothing to explain, so nothing is printed.
  if (!closedThrough) return;
  QString line = EraMonthText(*closedThrough) + "までは締め済みのため修復しません。";
  int inClosedMonths = 0;
  // The dry run passes null because it has a plan and no list of breaks; the closing notice then
  // appears without a count. Dates are compared by the first of their month: with months closed
  // through 1 March, a break dated 20 March counts as closed, though the bare date is later.
  if (breaks)
    for (const LedgerBreak& b : *breaks) inClosedMonths += MonthStart(b.claimDate) <= *closedThrough ? 1 : 0;
  if (inClosedMonths > 0) line += QString("締め済みの月の食い違いが %1 件あります。").arg(inClosedMonths);
  PrintLine(stdout, line);
}

// Only rows off a month's first day: the repair leaves those by design.
bool OnlyOffDayRows(const std::vector<LedgerBreak>& breaks) {
  // An empty list also gives true, so a repair that leaves nothing behind ends with status 0.
  for (const LedgerBreak& b : breaks)
    if (b.rule != LedgerRule::NotFirstOfMonth) return false;
  return true;
}

void PrintPlan(const LedgerRepairPlan& plan, const PatientCodes& codes) {
  for (const LedgerRepairRow& row : plan.rows) {
    auto values = [](const std::optional<BalanceRowValues>& v) {
      // A plan row without earlier values is one the repair would add, and it shows as such on the
      // left of the arrow.
      if (!v) return QString("(行なし)");
      return QStringList{AmountText(v->previousBalance), AmountText(v->billed), AmountText(v->paid),
                         AmountText(v->carriedForward)}
          .join(' ');
    };
    PrintLine(stdout, QStringList{codes(row.patientId), row.claimDate.toString("yyyy-MM"),
                                  values(row.before), "->", values(row.after)}
                          .join('\t'));
  }
}

QString PlanSummary(const LedgerRepairPlan& plan) {
  return QString("%1 人の利用者の %2 行 (うち追加 %3 行)")
      .arg(plan.patientCount())
      .arg(plan.rowCount())
      .arg(plan.addedRowCount());
}

}  // namespace

int RunCheckCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The command has an empty value form and no options, so any argument after --check is an error.
  if (const CommandArguments read = ReadCommandArguments(app.arguments(), {"--check", ""}, {});
      !read.error.isEmpty())
    return Fail(read.error);
  try {
    LoadDbSettings();
    std::unique_ptr<Db> db = OpenLedger();
    TerminalProgress line("帳簿を点検しています。");
    const std::vector<LedgerBreak> breaks = FindLedgerBreaks(*db, line.progress());
    // The progress line is finished before the first result is printed.
    line.finish();
    // Patient labels are loaded only when there are breaks to list, which spares a clean ledger
    // the query.
    if (!breaks.empty()) PrintBreaks(breaks, PatientCodes(*db));
    PrintSummary(breaks);
    return breaks.empty() ? 0 : 1;
  } catch (const LedgerError& error) {
    return Fail("点検できませんでした: " + error.message());
  }
}

int RunRepairCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const CommandArguments read = ReadCommandArguments(
      app.arguments(), {"--repair", ""}, {{"--backup", "フォルダを1つ指定します"}, {"--yes", ""}});
  if (!read.error.isEmpty()) return Fail(read.error);
  QString backupFolder;
  // If --backup is given more than once, the last folder counts.
  for (const auto& [option, value] : read.options)
    if (option == "--backup") backupFolder = value;
  const bool yes = read.has("--yes");
  // The folder is required without --yes too, and it is checked before the database is opened. A
  // path that names a file is refused like a missing one.
  if (backupFolder.isEmpty()) return Fail("--repair には --backup フォルダ が必要です。");
  if (!QFileInfo(backupFolder).isDir())
    return Fail("バックアップのフォルダがありません: " + backupFolder);
  try {
    LoadDbSettings();
    std::unique_ptr<Db> db = OpenLedger();
    const PatientCodes codes(*db);
    // Without --yes the plan is printed and the function returns before RepairLedger is reached.
    // Status 1 means there are rows to change.
    if (!yes) {
      TerminalProgress line("修復する行を調べています。");
      const LedgerRepairPlan plan = PlanLedgerRepair(*db, line.progress());
      line.finish();
      PrintPlan(plan, codes);
      PrintLine(stdout, plan.empty() ? QString("修復する行はありません。")
                                     : PlanSummary(plan) + "を修復します。--yes を付けて実行すると"
                                                           "書き込みます。");
      PrintClosedMonthBreaks(*db, nullptr);
      return plan.empty() ? 0 : 1;
    }
    TerminalProgress line("帳簿を修復しています。");
    const LedgerRepairResult result = RepairLedger(*db, backupFolder, line.progress());
    line.finish();
    // The backup path is named only when rows were repaired.
    if (result.repaired.empty()) {
      PrintLine(stdout, "修復する行はありません。");
    } else {
      PrintLine(stdout, "バックアップ: " + QDir::toNativeSeparators(result.backupPath));
      PrintLine(stdout, PlanSummary(result.repaired) + "を修復しました。");
    }
    // What remains is listed even after a successful repair, and an empty list prints no break
    // lines.
    PrintBreaks(result.remaining, codes);
    PrintSummary(result.remaining);
    PrintClosedMonthBreaks(*db, &result.remaining);
    // Rows off a month's first day may still be listed above while the status is 0; a break of any
    // other rule, closed months included, gives 1.
    return OnlyOffDayRows(result.remaining) ? 0 : 1;
  } catch (const RepairBackupError& error) {
    return Fail("バックアップを書けないため修復しませんでした: " + error.path() + ": " +
                error.reason());
  } catch (const LedgerError& error) {
    return Fail("修復できませんでした。何も変更していません: " + FailureReason(error));
  }
}
