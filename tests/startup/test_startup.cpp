/*
 * Runs Main and CreateTables against scratch Firebird databases, while a scripted platform answers
 * the message boxes and records them along with the tool calls. Main reads the settings, connects
 * and looks for the ledger tables; it opens the balance list if they are there and otherwise
 * offers to create them by running a drop script and a create script through isql. The tests then
 * compare messages, tool calls, tables and open windows. Settings once read stay in force, so a
 * test that needs others midway sets settingsLoaded() to false before calling LoadDbSettings().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QWidget>
#include <memory>

#include "program_folder.h"
#include "scratch_database.h"
#include "screens/balance_list/balance_list_window.h"
#include "scripted_platform.h"
#include "db/database.h"
#include "app/desktop/provisioning.h"
#include "app/desktop/startup.h"

namespace {

// The texts are spelled out here instead of being taken from the program, so a change of wording
// there shows up as a failing test.
const QString kTitle = "ホロネア請求入金額管理ツール";
const QString kPrompt = "ホロネアデータベース内に ホロネア請求入金額管理ツール用のテーブルを作成します。";
const QString kCreated = "テーブルを作成しました。";
// Stands alone when there is no reason to give; otherwise a line break and the reason follow.
const QString kNotCreated = "テーブルを作成できませんでした。";
// The last message whenever Main gives up, after any message that tells the cause.
const QString kStartupFailure =
    "データベースが正常に開けないため終了します。\r\n設定を確認後、再度お試しください。";
const QString kConnectionFailure =
    "ホロネアデータベースへの接続に失敗しました。\r\n"
    "以下の点を確認してください。\r\n"
    "--\r\n"
    "・Firebird/InterBase用ODBCドライバがインストールされているか。\r\n"
    "・ODBCデータソースが'horo5'という名前で正しく設定されているか。\r\n"
    "・ホロネア本体と同じフォルダにインストールされているか。\r\n";

// Reads over a connection of its own, so it sees what the program and the scripts have committed.
// Sorting lets a test compare the whole list.
QStringList tablesOf(const ScratchDatabase& scratch) {
  QStringList names = scratch.open()->connection().tables();
  names.sort();
  return names;
}

// Firebird stores unquoted names in upper case and contains() minds case, hence the capitals.
bool hasLedgerTables(const ScratchDatabase& scratch) {
  const QStringList names = tablesOf(scratch);
  return names.contains("SEIKYU") && names.contains("NYUKIN") && names.contains("ZANDAKA");
}

// The balance list windows that Main opened, closed and gone afterwards.
class OpenedWindows {
 public:
  // Deletes what a test left open, so that the next test does not count it.
  ~OpenedWindows() { qDeleteAll(balanceLists()); }
  static QList<QWidget*> balanceLists() {
    QList<QWidget*> found;
    // A window that is closed but not yet deleted is still a top-level widget, so visibility
    // decides.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && qobject_cast<BalanceListWindow*>(w)) found << w;
    return found;
  }
};

// A program folder whose properity.xml points at a scratch database, with
// the table scripts installed beside it and a Firebird folder without isql.
class Startup : public ::testing::Test {
 protected:
  // The kind of scratch database is fixed at construction, before SetUp writes its settings to the
  // folder.
  explicit Startup(ScratchDatabase::Tables tables = ScratchDatabase::Tables::ProductOnly)
      : scratch(tables) {}
  void SetUp() override {
    // This differs from the password in the settings file, which is the one isql is later expected
    // to receive.
    folder.writeIni("not-the-password");
    folder.installTableScripts();
    folder.writeSettings(scratch.settings());
    scripted.registryAnswer = folder.path();
  }
  // Changes a copy, so scratch itself keeps working settings and can still be opened after the
  // program's have been spoiled.
  void writeSettings(void (*change)(DbSettings&)) {
    DbSettings s = scratch.settings();
    change(s);
    folder.writeSettings(s);
  }
  QList<MsgIcon> icons() const {
    QList<MsgIcon> shown;
    for (const ShownMessage& m : scripted.messages) shown << m.icon;
    return shown;
  }

  ScratchDatabase scratch;
  TempProgramFolder folder;
  ScriptedPlatform scripted;
  // Declared last and so destroyed first: the windows go while the platform, the folder and the
  // database still exist.
  OpenedWindows windows;
};

// Begins with the ledger tables in place, so Main has nothing to create.
class StartupWithLedger : public Startup {
 protected:
  StartupWithLedger() : Startup(ScratchDatabase::Tables::ProductAndLedger) {}
};

TEST_F(StartupWithLedger, WithTheTablesPresentTheBalanceListOpensAtOnce) {
  EXPECT_TRUE(Main());
  EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messageTexts().join("|").toStdString();
  EXPECT_TRUE(scripted.toolCalls.isEmpty());
  EXPECT_EQ(OpenedWindows::balanceLists().size(), 1);
}

TEST_F(StartupWithLedger, ADatabaseOfAnEarlierVersionGainsTheNewTablesAndKeepsItsRows) {
  // Takes away seven tables and leaves the three that hold the ledger, with one bill to show that
  // the upgrade keeps data.
  scratch.runSql(
      "DROP TABLE HOSEIKYU_SETTING;\n"
      "DROP TABLE HOSEIKYU_ACCOUNT;\nDROP TABLE HOSEIKYU_ACCOUNT_HISTORY;\n"
      "DROP TABLE HOSEIKYU_DEBIT_REQUEST;\nDROP TABLE HOSEIKYU_DEBIT_REQUEST_ROW;\n"
      "DROP TABLE HOSEIKYU_PROVIDER_CLASS;\n"
      "DROP TABLE HOSEIKYU_CARE_PLAN;\n"
      "INSERT INTO SEIKYU (SEIKYU_ID, PATIENT_ID, CLAIM_DATE, KINGAKU) "
      "VALUES (1, 7, '2026/11/01', 1234);\nCOMMIT;\n");
  // Listed after the drop, so adding the seven names gives the complete result; a table too many
  // fails as well as one missing.
  QStringList expectedTables = tablesOf(scratch);
  expectedTables << "HOSEIKYU_SETTING" << "HOSEIKYU_ACCOUNT" << "HOSEIKYU_ACCOUNT_HISTORY"
                 << "HOSEIKYU_DEBIT_REQUEST" << "HOSEIKYU_DEBIT_REQUEST_ROW"
                 << "HOSEIKYU_PROVIDER_CLASS" << "HOSEIKYU_CARE_PLAN";
  expectedTables.sort();

  EXPECT_TRUE(Main());
  EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messageTexts().join("|").toStdString();
  // The missing tables are added without isql and without asking; the two scripts are for a
  // database that has no ledger at all.
  EXPECT_TRUE(scripted.toolCalls.isEmpty());
  EXPECT_EQ(tablesOf(scratch), expectedTables);
  auto db = scratch.open();
  QSqlQuery bill = db->query("SELECT KINGAKU FROM SEIKYU WHERE SEIKYU_ID = 1");
  ASSERT_TRUE(bill.next());
  EXPECT_EQ(bill.value(0).toInt(), 1234);
}

// One way to make the settings unusable. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct Unusable {
  const char* what;
  // A plain function pointer, so the lambdas given below cannot capture anything.
  void (*spoil)(DbSettings&);
};

class StartupUnusable : public Startup, public ::testing::WithParamInterface<Unusable> {};

TEST_P(StartupUnusable, ShowsTwoMessagesAndOpensNoWindow) {
  // Has to come before Main, which reads the file once.
  writeSettings(GetParam().spoil);
  EXPECT_FALSE(Main());
  ASSERT_EQ(scripted.messages.size(), 2);
  EXPECT_EQ(scripted.messages[0].text, kConnectionFailure);
  EXPECT_EQ(scripted.messages[1].text, kStartupFailure);
  EXPECT_EQ(icons(), (QList<MsgIcon>{MsgIcon::Error, MsgIcon::Error}));
  for (const ShownMessage& m : scripted.messages) {
    EXPECT_EQ(m.caption, kTitle);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
  }
  EXPECT_TRUE(scripted.toolCalls.isEmpty());
  EXPECT_TRUE(OpenedWindows::balanceLists().isEmpty());
}

// The three cases fail at different points: reaching the server, logging in and opening the file.
// The user sees the same two messages for each. The prefix is left empty, so the tests are told
// apart by the suffix that the last lambda supplies.
INSTANTIATE_TEST_SUITE_P(
    , StartupUnusable,
    ::testing::Values(Unusable{"unreachable_server", [](DbSettings& s) { s.Port = "1"; }},
                      Unusable{"wrong_password", [](DbSettings& s) { s.Password += "-wrong"; }},
                      Unusable{"missing_database", [](DbSettings& s) { s.Path += ".missing"; }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Startup, CancellingTheCreationRunsNothingAndEnds) {
  // The one test that scripts an answer; elsewhere the creation prompt counts as agreed to.
  scripted.answers = {MsgAnswer::Cancel};
  EXPECT_FALSE(Main());
  EXPECT_EQ(scripted.messageTexts(), (QStringList{kPrompt, kStartupFailure}));
  EXPECT_EQ(scripted.messages[0].buttons, MsgButtons::OkCancel);
  EXPECT_EQ(icons(), (QList<MsgIcon>{MsgIcon::Warning, MsgIcon::Error}));
  EXPECT_TRUE(scripted.toolCalls.isEmpty());
  EXPECT_FALSE(hasLedgerTables(scratch));
  EXPECT_TRUE(OpenedWindows::balanceLists().isEmpty());
}

TEST_F(Startup, AgreeingCreatesTheTablesWithIsqlAndOpensTheBalanceList) {
  // A patient in the product's own table, to be found unchanged after both scripts have run.
  scratch.runSql(
      "INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, SHOW_FLAG) "
      "VALUES (7, '0007', '山田', 1);\nCOMMIT;\n");
  const QStringList productTables = tablesOf(scratch);

  EXPECT_TRUE(Main());
  EXPECT_EQ(scripted.messageTexts(), (QStringList{kPrompt, kCreated}));
  EXPECT_EQ(icons(), (QList<MsgIcon>{MsgIcon::Warning, MsgIcon::Information}));
  EXPECT_EQ(OpenedWindows::balanceLists().size(), 1);

  // Drop script first, then the create script; the password only in the
  // environment.
  ASSERT_EQ(scripted.toolCalls.size(), 2);
  const QString database = scratch.connectName();
  const QString password = scratch.settings().Password;
  // Listed in the order in which the calls must come: creating first would meet the old tables,
  // and dropping last would remove the new ones.
  const QStringList scripts{folder.filePath("hoseikyu_drop.sql"), folder.filePath("hoseikyu.sql")};
  for (int i = 0; i < 2; ++i) {
    const ToolCall& call = scripted.toolCalls[i];
    EXPECT_EQ(call.program, "isql-fb");
    // -b makes isql stop at the first error, -q keeps it quiet, -i names the script and -u the
    // user.
    EXPECT_EQ(call.arguments,
              (QStringList{database, "-b", "-q", "-i", scripts[i], "-u", "SYSDBA"}));
    // Firebird's tools read ISC_PASSWORD themselves. On the command line the password could be
    // seen in the system's process list.
    EXPECT_EQ(call.extraEnv.value("ISC_PASSWORD"), password);
    EXPECT_FALSE(call.arguments.join(' ').contains(password));
  }

  // The product's tables plus those of the ledger, compared as a whole; a table added to the
  // program has to be added here too.
  QStringList expectedTables = productTables;
  expectedTables << "HOSEIKYU_SETTING" << "HOSEIKYU_ACCOUNT" << "HOSEIKYU_ACCOUNT_HISTORY"
                 << "HOSEIKYU_DEBIT_REQUEST" << "HOSEIKYU_DEBIT_REQUEST_ROW"
                 << "HOSEIKYU_PROVIDER_CLASS" << "HOSEIKYU_CARE_PLAN" << "HOSEIKYU_CHANGE_LOG"
                 << "HOSEIKYU_LEDGER_CLOSE" << "HOSEIKYU_RECEIPT" << "HOSEIKYU_STATEMENT_RUN"
                 << "HOSEIKYU_STATEMENT_RUN_PATIENT" << "HOSEIKYU_PAYMENT_MEANS"
                 << "HOSEIKYU_JOURNAL_EXPORT" << "HOSEIKYU_TRANSFER" << "HOSEIKYU_PAYER_NAME"
                 << "NYUKIN" << "SEIKYU" << "ZANDAKA";
  expectedTables.sort();
  EXPECT_EQ(tablesOf(scratch), expectedTables);
  auto db = scratch.open();
  QSqlQuery patient = db->query(
      "SELECT PATIENT_CODE, PATIENT_FAMILY_NAME FROM PATIENT WHERE PATIENT_ID = 7");
  ASSERT_TRUE(patient.next());
  EXPECT_EQ(patient.value(0).toString(), "0007");
  EXPECT_EQ(patient.value(1).toString(), "山田");
}

// Before it drops anything, creation checks on the program's own connection
// that the tables are empty; where that connection fails (no server on
// port 3051 here), it stops with the reason and runs nothing.
TEST_F(Startup, IsqlGetsTheSettingsServerAndAnUnreachablePortRunsNothing) {
  // Nothing is really run: the empty result stands for a tool that did not start, and the call is
  // still recorded.
  scripted.toolStandIn = [](const ToolCall&) { return ToolResult{}; };
  const QString host = scratch.settings().Server;
  // Pairs a port with the server part expected in front of the path. 3050 is Firebird's default
  // port, so it gives host:path just as an empty port does. An empty server part marks the port
  // where no call is expected.
  for (const auto& [port, server] : {std::pair{"3050", host + ":"}, std::pair{"", host + ":"},
                                     std::pair{"3051", QString()}}) {
    DbSettings s = scratch.settings();
    s.Port = port;
    folder.writeSettings(s);
    // Without this, LoadDbSettings would keep the port of the pass before.
    settingsLoaded() = false;
    LoadDbSettings();
    scripted.toolCalls.clear();
    scripted.messages.clear();
    EXPECT_FALSE(CreateTables());
    if (server.isEmpty()) {
      EXPECT_TRUE(scripted.toolCalls.isEmpty());
      ASSERT_EQ(scripted.messages.size(), 1);
      EXPECT_TRUE(scripted.messages[0].text.startsWith(kNotCreated + "\r\n"));
      continue;
    }
    // One call, because a drop script that did not run keeps the create script from being tried.
    ASSERT_EQ(scripted.toolCalls.size(), 1);
    EXPECT_EQ(scripted.toolCalls[0].arguments.value(0), server + scratch.path()) << port;
  }
}

TEST_F(Startup, AToolThatCannotBeStartedEndsStartUpWithoutACompletionMessage) {
  scripted.toolStandIn = [](const ToolCall&) { return ToolResult{}; };
  EXPECT_FALSE(Main());
  // Creation itself adds no message here; the prompt is followed directly by the closing one.
  EXPECT_EQ(scripted.messageTexts(), (QStringList{kPrompt, kStartupFailure}));
  EXPECT_EQ(scripted.toolCalls.size(), 1);
  EXPECT_TRUE(OpenedWindows::balanceLists().isEmpty());
}

TEST_F(Startup, AFailingScriptIsReportedWithIsqlsFirstErrorLine) {
  // Replaces the installed create script with one that has a misspelt keyword. The drop script
  // stays intact, so two calls are made and the second one fails.
  folder.write("hoseikyu.sql", "CREATE TABL SEIKYU (SEIKYU_ID INTEGER);\n");
  EXPECT_FALSE(Main());
  ASSERT_EQ(scripted.messages.size(), 3);
  EXPECT_EQ(scripted.messages[0].text, kPrompt);
  EXPECT_EQ(scripted.messages[1].text, kNotCreated + "\r\nDynamic SQL Error");
  EXPECT_EQ(scripted.messages[2].text, kStartupFailure);
  EXPECT_EQ(icons(), (QList<MsgIcon>{MsgIcon::Warning, MsgIcon::Error, MsgIcon::Error}));
  EXPECT_EQ(scripted.toolCalls.size(), 2);
  EXPECT_TRUE(OpenedWindows::balanceLists().isEmpty());
}

TEST_F(Startup, AScriptThatRunsButCreatesNoSeikyuTableFails) {
  // isql reports success for this script, so the failure can only come from looking for the tables
  // afterwards. That is also why no reason follows the message.
  folder.write("hoseikyu.sql", "CREATE TABLE SOMETHING_ELSE (ID INTEGER);\nCOMMIT;\n");
  // CreateTables is called directly here, so the settings that Main would have read must be loaded
  // first.
  LoadDbSettings();
  EXPECT_FALSE(CreateTables());
  EXPECT_EQ(scripted.messageTexts(), (QStringList{kPrompt, kNotCreated}));
  EXPECT_EQ(scripted.messages[1].icon, MsgIcon::Error);
}

TEST_F(Startup, AMissingScriptIsReported) {
  // The first of the two scripts is missing: isql's own complaint is shown, and the create script
  // is not started.
  QFile::remove(folder.filePath("hoseikyu_drop.sql"));
  LoadDbSettings();
  EXPECT_FALSE(CreateTables());
  ASSERT_EQ(scripted.messages.size(), 2);
  EXPECT_EQ(scripted.messages[1].text,
            kNotCreated + "\r\nUnable to open " + folder.filePath("hoseikyu_drop.sql"));
  EXPECT_EQ(scripted.toolCalls.size(), 1);
}

// Calls CreateTables directly, since Main would find the tables and open the balance list without
// creating anything.
TEST_F(StartupWithLedger, CreatingAgainReplacesExistingTablesWhenTheyAreEmpty) {
  LoadDbSettings();
  EXPECT_TRUE(CreateTables());
  EXPECT_EQ(scripted.messageTexts(), (QStringList{kPrompt, kCreated}));
  EXPECT_TRUE(hasLedgerTables(scratch));
}

// A ledger table that holds rows is never dropped: creation stops before it
// asks, with a message naming the table, and every row stays.
TEST_F(StartupWithLedger, CreationStopsAtATableThatHoldsRowsAndNamesIt) {
  for (const char* table : {"SEIKYU", "NYUKIN", "ZANDAKA"}) {
    SCOPED_TRACE(table);
    // Empties the three tables first, so that the one under test is the only one with a row and
    // must be the one named. For SEIKYU the insert lists PATIENT_ID, CLAIM_DATE, SEIKYU_ID with 7,
    // '2007/12/01', 1; for ZANDAKA the id column and its value are left out.
    scratch.runSql(QString("DELETE FROM SEIKYU; DELETE FROM NYUKIN; DELETE FROM ZANDAKA;\n"
                           "INSERT INTO %1 (PATIENT_ID, CLAIM_DATE%2) VALUES (7, '2007/12/01'%3);\n"
                           "COMMIT;\n")
                       .arg(table)
                       .arg(QString(table) == "ZANDAKA" ? "" : QString(", %1_ID").arg(table))
                       .arg(QString(table) == "ZANDAKA" ? "" : ", 1"));
    scripted.messages.clear();
    scripted.toolCalls.clear();
    LoadDbSettings();
    EXPECT_FALSE(CreateTables());
    // A single message means that the user was not even asked.
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(scripted.messages[0].text,
              QString("テーブル %1 にはデータがあるため、テーブルを作成できません。\r\n"
                      "データを残したまま、データベースの状態を確認してください。")
                  .arg(table));
    EXPECT_TRUE(scripted.toolCalls.isEmpty());
    auto db = scratch.open();
    QSqlQuery rows = db->query(QString("SELECT COUNT(*) FROM %1").arg(table));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
  }
}

// The drop script itself keeps a table that holds rows, should one fill
// between the check and the script: the create script then fails on it.
TEST_F(StartupWithLedger, TheDropScriptDropsOnlyEmptyTables) {
  // Fills one of the three tables, so the same run shows a table kept and two dropped.
  scratch.runSql("INSERT INTO NYUKIN (NYUKIN_ID, PATIENT_ID, CLAIM_DATE) VALUES (1, 7, '2007/12/01');\n"
                 "COMMIT;\n");
  QFile script(folder.filePath("hoseikyu_drop.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  // Runs the script by itself, past the check in CreateTables that would have stopped before it.
  scratch.runSql(QString::fromUtf8(script.readAll()));
  // Anchored at both ends because names such as HOSEIKYU_SETTING contain SEIKYU too.
  EXPECT_EQ(tablesOf(scratch).filter(QRegularExpression("^(SEIKYU|NYUKIN|ZANDAKA)$")),
            QStringList({"NYUKIN"}));
}

// The catalogue cannot be read when start-up looks for the tables (here a
// database trigger refuses every transaction of this program, not isql's):
// that is a failed start, not a database without tables, so nothing is
// asked, run or dropped.
TEST_F(StartupWithLedger, ACatalogueThatCannotBeReadEndsStartUpAndDropsNothing) {
  // SET TERM changes the statement terminator to ^ so that the semicolons inside the trigger do
  // not end it early. The trigger lets a process through if its name contains isql, which leaves
  // the test a way to look at the database afterwards.
  scratch.runSql("INSERT INTO SEIKYU (SEIKYU_ID, PATIENT_ID, CLAIM_DATE) VALUES (1, 7, '2007/12/01');\n"
                 "CREATE EXCEPTION CATALOGUE_UNREADABLE 'catalogue unreadable for the test';\n"
                 "SET TERM ^ ;\n"
                 "CREATE TRIGGER REFUSE_PROGRAM ON TRANSACTION START AS BEGIN\n"
                 "  IF (RDB$GET_CONTEXT('SYSTEM', 'CLIENT_PROCESS') NOT CONTAINING 'isql') THEN\n"
                 "    EXCEPTION CATALOGUE_UNREADABLE;\n"
                 "END^\n"
                 "SET TERM ; ^\n"
                 "COMMIT;\n");

  EXPECT_FALSE(Main());

  ASSERT_EQ(scripted.messages.size(), 2);
  EXPECT_EQ(scripted.messages[0].icon, MsgIcon::Error);
  EXPECT_TRUE(scripted.messages[0].text.startsWith("テーブルの有無を確認できませんでした。\r\n"))
      << scripted.messages[0].text.toStdString();
  // The database's own words are passed on, so the user learns why the tables could not be looked
  // up.
  EXPECT_TRUE(scripted.messages[0].text.contains("catalogue unreadable for the test"));
  EXPECT_EQ(scripted.messages[1].text, kStartupFailure);
  EXPECT_TRUE(scripted.toolCalls.isEmpty());
  EXPECT_TRUE(OpenedWindows::balanceLists().isEmpty());
  // Counted through isql, because the trigger would refuse a connection opened by this process.
  EXPECT_TRUE(scratch.runSql("SELECT 'ROWS=' || COUNT(*) FROM SEIKYU;\n").contains("ROWS=1"));
}

// A Firebird folder with its own bin/isql (a tarball install) is preferred
// over isql-fb from the PATH.
TEST_F(Startup, IsqlBelowTheFirebirdFolderIsUsedWhenItExists) {
  QTemporaryDir firebirdRoot;
  ASSERT_TRUE(QDir(firebirdRoot.path()).mkpath("bin"));
  // Links to the real isql, so the scripts do run and CreateTables can succeed.
  ASSERT_TRUE(QFile::link("/usr/bin/isql-fb", firebirdRoot.filePath("bin/isql")));
  // The folder is given with and without a closing slash; both must lead to the same path, without
  // a doubled slash.
  for (const QString& root : {firebirdRoot.path(), firebirdRoot.path() + "/"}) {
    scripted.registryAnswer = root;
    scripted.toolCalls.clear();
    settingsLoaded() = false;
    LoadDbSettings();
    // The later passes find the tables of the earlier ones, which are empty and may therefore be
    // replaced.
    EXPECT_TRUE(CreateTables());
    ASSERT_EQ(scripted.toolCalls.size(), 2);
    EXPECT_EQ(scripted.toolCalls[0].program, firebirdRoot.path() + "/bin/isql");
  }
  // With no folder known, or one that lacks bin/isql, the name alone is used and the PATH decides.
  for (const QString& root : {QString(), folder.path()}) {
    scripted.registryAnswer = root;
    scripted.toolCalls.clear();
    settingsLoaded() = false;
    LoadDbSettings();
    EXPECT_TRUE(CreateTables());
    ASSERT_FALSE(scripted.toolCalls.isEmpty());
    EXPECT_EQ(scripted.toolCalls[0].program, "isql-fb") << root.toStdString();
  }
}

TEST_F(StartupWithLedger, TheSettingsAreReadOnlyOncePerRun) {
  ASSERT_TRUE(Main());
  // Spoils the file after Main has read it. Reading it again would make the next connection fail
  // to log in.
  writeSettings([](DbSettings& s) { s.Password += "-wrong"; });
  EXPECT_NO_THROW(OpenWorkDatabase());
  EXPECT_EQ(dbSettings().Password, scratch.settings().Password);
}

}  // namespace
