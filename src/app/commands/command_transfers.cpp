/*
 * Reads a bank transfer file, matches its transfers against the patients' balances for one month
 * and prints a tab-separated line for each. By default no transfer is imported; with
 * --store-remembered a narrow group of matches is imported first, and each line then ends with
 * what became of it. A transfer is known by its position in the list of proposals, from the import
 * plan to the final report, so that list must keep its order. Errors below the entry function
 * travel as exceptions and become the error status there.
 */
#include "app/commands/command_transfers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/commands/command_arguments.h"
#include "core/progress.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/schema/program_tables.h"
#include "ledger/transfers/transfer_csv.h"
#include "ledger/transfers/transfer_file.h"
#include "ledger/transfers/transfer_match.h"
#include "ledger/transfers/transfer_store.h"

const char kTransfersUsage[] =
    "  --transfers FILE --month YYYY-MM [--store-remembered]\n"
    "      銀行の振込入金ファイル (全銀協 01・03、または列を設定済みのCSV) を読み、\n"
    "      振込ごとに 行、勘定日、金額、振込依頼人、利用者コード、理由、残高 をタブ区切りで出力します。\n"
    "      何も登録しません。--store-remembered を付けると、登録済の振込名義で照合でき\n"
    "      金額が残高と同じ振込を請求年月の入金として登録し、残りを「未取込」として出力します。\n"
    "      終了コード 0: 完了、1: 登録しなかった振込がある、2: エラー (何も登録していません)\n";

namespace {

// Arises only with --store-remembered; a plain listing ends with 0 whatever it finds.
constexpr int kTransfersLeft = 1;
constexpr int kTransfersError = 2;

void PrintTransfersError(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

struct TransfersArguments {
  QString file;
  QDate month;
  bool storeRemembered = false;
};

std::optional<TransfersArguments> ParseTransfersArguments(const QStringList& args) {
  const CommandArguments read = ReadCommandArguments(
      args, {"--transfers", "読むファイルを1つ指定します"},
      {{"--month", "請求年月を 2026-11 のように指定します"}, {"--store-remembered", ""}});
  if (!read.error.isEmpty()) {
    PrintTransfersError(read.error);
    return std::nullopt;
  }
  TransfersArguments parsed;
  parsed.file = read.value;
  // An unreadable month becomes an invalid date, so it meets the same check below as a missing
  // one.
  for (const auto& [option, value] : read.options)
    if (option == "--month") parsed.month = MonthOfArgument(value).value_or(QDate());
  parsed.storeRemembered = read.has("--store-remembered");
  if (parsed.file.isEmpty()) {
    PrintTransfersError(QStringLiteral("--transfers の後に読むファイルを指定してください。"));
    return std::nullopt;
  }
  if (!parsed.month.isValid()) {
    PrintTransfersError(QStringLiteral("--month で請求年月 (例: 2026-11) を指定してください。"));
    return std::nullopt;
  }
  return parsed;
}

// The file's transfers; a CSV through the mapping set for its layout.
TransferFile ReadAnyTransferFile(Db& db, const QByteArray& bytes) {
  // The kind of file is told from its content, not its name. Whatever is not recognised here is
  // treated as CSV.
  if (IsZenginTransferFile(bytes)) return ReadTransferFile(bytes);
  // Column mappings are stored per layout, and the key is worked out from the rows. This is why
  // reading a file needs the database.
  const QString layout = CsvLayoutKey(CsvRows(DecodeCsvText(bytes)));
  const std::optional<TransferCsvMapping> mapping = ReadCsvMapping(db, layout);
  // The columns are not guessed: without a stored mapping the command stops and sends the user to
  // the window where it is set.
  if (!mapping)
    throw InputError(QStringLiteral("この形式のCSVは列が設定されていません（見出し「%1」）。"
                                    "振込入金の画面で一度読み込み、列を設定してください。")
                         .arg(layout));
  return ReadTransferCsv(bytes, *mapping);
}

void PrintProposal(const TransferProposal& p, const QString& stored) {
  QString reason = p.reason;
  // These two actions are spelled out after the reason, since they explain why a matched transfer
  // is not offered for import.
  if (p.action == TransferAction::AlreadyImported || p.action == TransferAction::AlreadyPaid)
    reason += "／" + TransferActionText(p.action);
  // Seven columns, with code and balance empty when no patient was matched. The eighth is added
  // only when the caller passes a state, which the plain listing does not.
  QStringList fields{QString::number(p.transfer.line), p.transfer.date.toString("yyyy-MM-dd"),
                     p.transfer.amount.toPlainText(), p.transfer.payerName,
                     p.patient ? p.patient->code : QString(), reason,
                     p.patient ? p.patient->owed.toPlainText() : QString()};
  if (!stored.isEmpty()) fields << stored;
  std::printf("%s\n", fields.join('\t').toLocal8Bit().constData());
}

// All three conditions must hold. With a remembered payer name and 3300 owed, a transfer of 3300
// is stored, while one of 3000 is left for a person to decide.
bool StoresByItself(const TransferProposal& p) {
  return p.evidence == TransferEvidence::Remembered && p.action == TransferAction::Import &&
         p.amountIsOwed;
}

// The plan of the transfers the command stores: one a patient, so that two
// transfers of the owed amount are not both taken.
TransferImportPlan RememberedPlan(const TransferFile& file, const QDate& month,
                                  const QList<TransferProposal>& proposals, const QString& name) {
  // The plan carries all the transfers of the file; only the rows added to ticked below are chosen
  // for import.
  TransferImportPlan plan{month, file.account, file.from, file.to, file.transfers, {}, name};
  QSet<std::int32_t> patients;
  for (int i = 0; i < proposals.size(); ++i) {
    const TransferProposal& p = proposals[i];
    // StoresByItself has to be tested first, since p.patient is read only for proposals that pass
    // it. If a patient owes 5000 and two transfers of 5000 arrive, the first is ticked and the
    // second skipped, to be reported as not stored.
    if (!StoresByItself(p) || patients.contains(p.patient->patientId)) continue;
    patients.insert(p.patient->patientId);
    plan.ticked << TransferImportPlan::Row{i, p.patient->patientId, p.action, true, false};
  }
  return plan;
}

int RunTransfers(const TransfersArguments& args) {
  QFile in(args.file);
  // The file is opened before the settings and the database, so a wrong path fails without
  // touching either.
  if (!in.open(QIODevice::ReadOnly))
    throw InputError(QStringLiteral("ファイルを開けません: %1（%2）").arg(args.file, in.errorString()));
  const QByteArray bytes = in.readAll();
  LoadDbSettings();
  std::unique_ptr<Db> db = OpenWorkDatabase();
  AddMissingProgramTables(*db);
  const TransferFile file = ReadAnyTransferFile(*db, bytes);
  // The ledger is read for the account and the dates found in the file, so the file has to be
  // parsed first.
  const TransferLedger ledger = TransferLedger::Read(*db, args.month, file.account, file.from, file.to);
  const QList<TransferProposal> proposals = ProposeTransfers(file.transfers, ledger);
  if (!args.storeRemembered) {
    for (const TransferProposal& p : proposals) PrintProposal(p, {});
    return 0;
  }
  const TransferImportPlan plan =
      RememberedPlan(file, args.month, proposals, QFileInfo(args.file).fileName());
  // With nothing ticked the import is not called at all.
  if (!plan.ticked.isEmpty()) {
    Progress progress;
    ImportTransfers(*db, plan, progress);
  }
  QSet<int> stored;
  for (const TransferImportPlan::Row& row : plan.ticked) stored.insert(row.index);
  int left = 0;
  for (int i = 0; i < proposals.size(); ++i) {
    // The proposals were made before the import, so this means imported by an earlier run, not by
    // this one.
    const bool before = proposals[i].action == TransferAction::AlreadyImported;
    // Transfers imported earlier do not count as left, but those marked AlreadyPaid do. With 10
    // transfers, 6 stored now and 1 imported before, left is 3 and the status is 1.
    if (!stored.contains(i) && !before) ++left;
    PrintProposal(proposals[i], stored.contains(i) ? "取込" : before ? "取込済" : "未取込");
  }
  if (left > 0) PrintTransfersError(QStringLiteral("%1件の振込を登録していません。画面の振込入金で照合してください。").arg(left));
  return left > 0 ? kTransfersLeft : 0;
}

}  // namespace

int RunTransfersCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<TransfersArguments> args = ParseTransfersArguments(app.arguments());
  if (!args) return kTransfersError;
  try {
    return RunTransfers(*args);
  } catch (const LedgerError& error) {
    // Covers failures of reading, matching and importing alike, so the reason after the fixed
    // first line tells which step it was.
    PrintTransfersError(QStringLiteral("振込入金ファイルを読めませんでした。\n") + FailureReason(error));
    return kTransfersError;
  }
}
