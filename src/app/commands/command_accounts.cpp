/*
 * Moves patients' bank accounts between a CSV file and the work database, one function for each
 * direction. Both take a single file path from the command line, load the database settings, open
 * the database and add missing tables before they touch accounts. The import reads the whole file
 * before it opens the database; the export finishes with the database before it opens the file.
 * Results go to standard output, while warnings and errors go to standard error.
 */
#include "app/commands/command_accounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <memory>

#include "app/commands/command_arguments.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/accounts/account_csv.h"
#include "ledger/schema/program_tables.h"

const char kAccountsImportUsage[] =
    "  --accounts-import FILE.csv\n"
    "      利用者の口座情報を CSV ファイル (UTF-8 または CP932) から登録します。\n"
    "      1行目は見出し: 利用者コード,金融機関コード,支店コード,預金種目,口座番号,預金者名,顧客番号,引落停止\n"
    "      取り込めない行が1行でもあれば何も登録しません。\n"
    "      終了コード 0: 登録した、1: 取り込めない行がある (標準エラーへ)、2: エラー\n";

const char kAccountsExportUsage[] =
    "  --accounts-export FILE.csv\n"
    "      登録されている口座情報を CSV ファイル (UTF-8) に書き出します。\n"
    "      終了コード 0: 書き出した、2: エラー\n";

namespace {

constexpr int kAccountsRefused = 1;
constexpr int kAccountsError = 2;

void PrintAccountsLine(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The file named after the option, or nothing (said on standard error).
QString FileArgument(const QStringList& args, const QString& option) {
  // No further options are passed, so any other argument beginning with "--" is an error. A
  // missing file name is not an error to the reader, which leaves the command's own value to its
  // caller; that case gets its message below. Either way one message is printed and the empty
  // result tells the caller to stop.
  const CommandArguments read =
      ReadCommandArguments(args, {option, "CSV ファイルを1つ指定します"}, {});
  if (!read.error.isEmpty()) {
    PrintAccountsLine(read.error);
    return {};
  }
  if (read.value.isEmpty())
    PrintAccountsLine(QStringLiteral("%1 の後に CSV ファイルを1つ指定してください。").arg(option));
  return read.value;
}

}  // namespace

int RunAccountsImportCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString path = FileArgument(app.arguments(), "--accounts-import");
  if (path.isEmpty()) return kAccountsError;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    PrintAccountsLine(QStringLiteral("ファイルを開けません: %1 (%2)").arg(path, file.errorString()));
    return kAccountsError;
  }
  const QByteArray bytes = file.readAll();
  try {
    LoadDbSettings();
    {
      // ImportAccountCsv is given the bytes and no connection, so this one serves to create
      // missing tables and is closed at the end of the block, before the import starts.
      std::unique_ptr<Db> db = OpenWorkDatabase();
      AddMissingProgramTables(*db);
    }
    const AccountCsvImport imported = ImportAccountCsv(bytes);
    for (const QString& warning : imported.warnings) PrintAccountsLine("注意: " + warning);
    std::printf("%s\n", QStringLiteral("%1: 口座情報 %2件を取り込みました。")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(imported.accounts)
                            .toLocal8Bit()
                            .constData());
    return 0;
  } catch (const AccountCsvRefused& refused) {
    // Refused lines have their own exit status, so a calling script can tell a file to be
    // corrected from a failure of the database.
    PrintAccountsLine(refused.message());
    return kAccountsRefused;
  } catch (const LedgerError& error) {
    PrintAccountsLine(QStringLiteral("取り込めませんでした。\n") + FailureReason(error));
    return kAccountsError;
  }
}

int RunAccountsExportCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString path = FileArgument(app.arguments(), "--accounts-export");
  if (path.isEmpty()) return kAccountsError;
  // Declared outside the try block because the file is written after it. A database error
  // therefore returns before the target file is opened, and an earlier export stays as it was.
  QByteArray bytes;
  int count = 0;
  try {
    LoadDbSettings();
    std::unique_ptr<Db> db = OpenWorkDatabase();
    AddMissingProgramTables(*db);
    const QList<PatientAccount> accounts = ReadAccounts(*db);
    bytes = WriteAccountCsv(accounts);
    count = static_cast<int>(accounts.size());
  } catch (const LedgerError& error) {
    PrintAccountsLine(QStringLiteral("データベースを読めませんでした。\n") + FailureReason(error));
    return kAccountsError;
  }
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target in commit(). If opening, a short
  // write or the commit fails, the function returns and the old file is still there; without
  // commit() nothing would appear under the path.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    PrintAccountsLine(QStringLiteral("ファイルに書き込めません: %1 (%2)").arg(path, file.errorString()));
    return kAccountsError;
  }
  std::printf("%s\n", QStringLiteral("%1: 口座情報 %2件を書き出しました。")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(count)
                          .toLocal8Bit()
                          .constData());
  return 0;
}
