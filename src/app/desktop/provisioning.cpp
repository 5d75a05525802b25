#include "app/desktop/provisioning.h"

#include <optional>

#include "app_info.h"
#include "platform/platform.h"
#include "db/database.h"
#include "db/settings.h"
#include "ledger/schema/ledger_tables.h"
#include "ledger/schema/program_tables.h"

namespace {

const char kCrLf[] = "\r\n";

// Opens the database of the settings; on failure tells the user what to
// check and gives nothing.
std::unique_ptr<Db> OpenDatabaseChecked() {
  try {
    return OpenWorkDatabase();
  } catch (const DbError&) {
    const QString crlf = "\r\n";
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "ホロネアデータベースへの接続に失敗しました。" + crlf +
                    "以下の点を確認してください。" + crlf + "--" + crlf +
                    "・Firebird/InterBase用ODBCドライバがインストールされているか。" + crlf +
                    "・ODBCデータソースが'" + dbSettings().DsnName +
                    "'という名前で正しく設定されているか。" + crlf +
                    "・ホロネア本体と同じフォルダにインストールされているか。" + crlf);
    return nullptr;
  }
}

// Creation replaces empty tables only.  False, after telling the user, when
// a table holds rows or the tables cannot be read.
bool ledgerTablesMayBeReplaced() {
  std::optional<QString> tableWithRows;
  try {
    Db db(dbSettings());
    tableWithRows = LedgerTableWithRows(db);
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QString("テーブルを作成できませんでした。") + kCrLf + error.description());
    return false;
  }
  if (!tableWithRows) return true;
  ShowMessage(MsgIcon::Error, MsgButtons::Ok,
              "テーブル " + *tableWithRows + " にはデータがあるため、テーブルを作成できません。" +
                  kCrLf + "データを残したまま、データベースの状態を確認してください。");
  return false;
}

// The tables that later versions added, on a database whose ledger tables
// are there.  False, after telling the user, when they cannot be made.
bool addProgramTables(Db& db) {
  try {
    AddMissingProgramTables(db);
    return true;
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QString("テーブルを作成できませんでした。") + kCrLf + error.description());
    return false;
  }
}

bool userConfirmsCreation() {
  const QString prompt = QString("ホロネアデータベース内に ") + QString::fromUtf8(app::kTitle) +
                         "用のテーブルを作成します。";
  return ShowMessage(MsgIcon::Warning, MsgButtons::OkCancel, prompt) == MsgAnswer::Ok;
}

void reportCreationFailure(const QString& toolOutput) {
  QString text = "テーブルを作成できませんでした。";
  const QString detail = FirstErrorLine(toolOutput);
  if (!detail.isEmpty()) text += kCrLf + detail;
  ShowMessage(MsgIcon::Error, MsgButtons::Ok, text);
}

// Whether the scripts made the tables: false, after telling the user, when
// they did not or the catalogue cannot be read.
bool ledgerTablesMade() {
  try {
    Db db(dbSettings());
    if (ExistingLedgerTables(db).contains("SEIKYU")) return true;
    reportCreationFailure({});
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QString("テーブルを作成できませんでした。") + kCrLf + error.description());
  }
  return false;
}

}  // namespace

bool EnsureTables() {
  {
    std::unique_ptr<Db> db = OpenDatabaseChecked();
    if (!db) return false;
    // A catalogue that cannot be read says nothing about the tables: never
    // take that as their absence, which would lead to the drop script.
    try {
      if (ExistingLedgerTables(*db).contains("SEIKYU")) return addProgramTables(*db);
    } catch (const DbError& error) {
      ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                  QString("テーブルの有無を確認できませんでした。") + kCrLf + error.description());
      return false;
    }
  }
  // The connection is closed before isql runs, so that it holds nothing the
  // drop script might need.
  return CreateTables();
}

bool CreateTables() {
  if (!ledgerTablesMayBeReplaced()) return false;
  if (!userConfirmsCreation()) return false;

  const QStringList scripts{JoinPath(ProgramFolder(), "hoseikyu_drop.sql"),
                            JoinPath(ProgramFolder(), "hoseikyu.sql")};
  for (const QString& script : scripts) {
    const ToolResult run = RunTableScript(script);
    if (!run.started) return false;
    if (run.exitCode != 0) {
      reportCreationFailure(run.output);
      return false;
    }
  }
  if (!ledgerTablesMade()) return false;
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, "テーブルを作成しました。");
  std::unique_ptr<Db> db = OpenDatabaseChecked();
  return db && addProgramTables(*db);
}
