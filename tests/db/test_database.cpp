/*
 * Checks the database helpers: how new ids are found, when bound statements are committed, how
 * text and dates are written into SQL, and how the work database is opened. Tests that need a
 * server make their own scratch database, so no rows carry over between them. The opener tests
 * first put the program's settings in place, because OpenWorkDatabase takes its connection from
 * those and not from an argument. Where commits matter, a second connection reads the table, since
 * it sees only committed rows.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>

#include "program_folder.h"
#include "scratch_database.h"
#include "scripted_platform.h"
#include "db/database.h"

namespace {

// The next id is the largest present plus one, or 0 for an empty table. Rows 41 and 7 give 42;
// once 41 is deleted the answer is 8, so the id of a deleted last row is handed out again.
TEST(Database, NextIdCountsFromTheLargestId) {
  ScratchDatabase scratch;
  auto db = scratch.open();
  EXPECT_EQ(NextId(*db, "nyukin", "nyukin_id"), 0);
  db->exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date) VALUES (41,1,'2007/12/01')");
  db->exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date) VALUES (7,1,'2007/12/01')");
  EXPECT_EQ(NextId(*db, "nyukin", "nyukin_id"), 42);
  db->exec("DELETE FROM nyukin WHERE nyukin_id = 41");
  EXPECT_EQ(NextId(*db, "NYUKIN", "NYUKIN_ID"), 8);
}

TEST(Database, NextIdOnAMissingTableFailsWithTheDatabaseError) {
  ScratchDatabase scratch(ScratchDatabase::Tables::None);
  auto db = scratch.open();
  try {
    NextId(*db, "seikyu", "seikyu_id");
    ADD_FAILURE() << "no error";
  } catch (const DbError& error) {
    // The message has to name the table. Case is ignored because the server folds unquoted names
    // to upper case.
    EXPECT_TRUE(error.description().contains("SEIKYU", Qt::CaseInsensitive))
        << error.description().toStdString();
  }
}

// Bound statements run in the handle's open transaction, once prepared and
// then reused until it ends; outside a transaction each commits on its own,
// an EXECUTE BLOCK too (the driver would otherwise leave it uncommitted).
TEST(Database, ExecPreparedRunsInTheOpenTransactionOrCommitsOnItsOwn) {
  ScratchDatabase scratch;
  auto db = scratch.open();
  auto other = scratch.open();
  const QString insert =
      "INSERT INTO nyukin (nyukin_id,patient_id,claim_date,remarks) VALUES (?,?,?,?)";
  const QString insertBlock =
      "EXECUTE BLOCK (id INTEGER = ?) AS BEGIN"
      " INSERT INTO nyukin (nyukin_id,patient_id,claim_date) VALUES (:id,0,'2009/01/01'); END";
  // Lists the rows in id order as one string each, read through the given connection. The check
  // after the loop keeps a failed read from passing as the end of the rows.
  auto stored = [](Db& handle) {
    QStringList rows;
    QSqlQuery q = handle.query("SELECT nyukin_id,patient_id,claim_date,remarks FROM nyukin ORDER BY 1");
    while (q.next())
      rows << QString("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toInt())
                  .arg(q.value(2).toDate().toString(Qt::ISODate), q.value(3).toString());
    CheckQuery(q);
    return rows;
  };
  {
    Transaction transaction(*db);
    db->execPrepared(insert, {1, -7, QDate(2007, 12, 1), "ａ'b"});
    db->execPrepared(insert, {2, 2147483647, QDate(2008, 1, 1), ""});
    EXPECT_EQ(stored(*db), QStringList({"1 -7 2007-12-01 ａ'b", "2 2147483647 2008-01-01 "}));
    // The second connection sees nothing while the first one's transaction is open.
    EXPECT_EQ(stored(*other), QStringList());
  }  // rolled back
  EXPECT_EQ(stored(*db), QStringList());
  {
    Transaction transaction(*db);
    db->execPrepared(insert, {3, 1, QDate(2007, 12, 1), "x"});
    transaction.commit();
  }
  {
    Transaction transaction(*db);  // a new transaction prepares anew
    db->execPrepared(insert, {4, 1, QDate(2007, 12, 1), "y"});
    // Id 3 is already committed, so this insert fails, and leaving the block without a commit also
    // takes back row 4.
    EXPECT_THROW(db->execPrepared(insert, {3, 1, QDate(2007, 12, 1), "z"}), DbError);
  }  // rolled back after the failure
  db->execPrepared(insert, {5, 1, QDate(2007, 12, 1), "w"});
  db->execPrepared(insertBlock, {6});
  // The second run fails on the duplicate id 6, which the first run has already stored.
  EXPECT_THROW(db->execPrepared(insertBlock, {6}), DbError);
  EXPECT_EQ(stored(*other),
            QStringList({"3 1 2007-12-01 x", "5 1 2007-12-01 w", "6 0 2009-01-01 "}));
}

// Apostrophes are replaced, not doubled, so the text keeps its length but does not read back as
// typed. Double quotes already there stay as they are.
TEST(Database, SqlTextTurnsApostrophesIntoDoubleQuotes) {
  EXPECT_EQ(SqlText("O'Brien's 'memo'"), "O\"Brien\"s \"memo\"");
  EXPECT_EQ(SqlText("山田様 \"済\" 100%"), "山田様 \"済\" 100%");
  EXPECT_EQ(SqlText(""), "");
}

// The result includes its own quotes, so callers add none. A time of day is dropped: 15:42:07 on
// 2007/12/01 gives the same literal as the date alone.
TEST(Database, SqlDateWritesTheDayOnly) {
  EXPECT_EQ(SqlDate(QDate(2007, 12, 1)), "'2007/12/01'");
  EXPECT_EQ(SqlDate(QDateTime(QDate(2007, 12, 1), QTime(15, 42, 7))), "'2007/12/01'");
  EXPECT_EQ(SqlDate(QDate(2019, 5, 31)), "'2019/05/31'");
}

// The openers read the settings themselves when start-up has not.
TEST(Database, OpenWorkDatabaseLoadsTheSettingsOnFirstUse) {
  ScratchDatabase scratch(ScratchDatabase::Tables::None);
  TempProgramFolder folder;
  folder.writeSettings(scratch.settings());
  auto db = OpenWorkDatabase();
  EXPECT_TRUE(settingsLoaded());
  EXPECT_EQ(dbSettings().Path, scratch.path());
  EXPECT_TRUE(db->connection().isOpen());
}

// `what` becomes the end of the test's name, so it may hold only letters, digits and underscores.
// `spoil` is a plain function pointer, so its lambdas cannot capture.
struct BadConnection {
  const char* what;
  void (*spoil)(DbSettings&);
};

class OpeningFails : public ::testing::TestWithParam<BadConnection> {};

TEST_P(OpeningFails, TheWorkOpenerThrowsAndShowsNothing) {
  ScratchDatabase scratch(ScratchDatabase::Tables::None);
  TempProgramFolder folder;
  ScriptedPlatform scripted;
  // Starts from settings that work, so the one field spoiled next is the only reason for the
  // failure.
  scratch.useForProgram();
  GetParam().spoil(dbSettings());

  EXPECT_THROW(OpenWorkDatabase(), DbError);
  EXPECT_TRUE(scripted.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    , OpeningFails,
    ::testing::Values(
        BadConnection{"unreachable_server", [](DbSettings& s) { s.Port = "1"; }},
        BadConnection{"wrong_password", [](DbSettings& s) { s.Password += "-wrong"; }},
        BadConnection{"missing_database", [](DbSettings& s) { s.Path += ".missing"; }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
