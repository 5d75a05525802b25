// Filling the grid from a real query result and reading and writing cells by
// column ID.
#include <gtest/gtest.h>

#include <memory>

#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid_columns.h"
#include "scratch_database.h"

namespace {

class GridAccessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new ScratchDatabase(ScratchDatabase::Tables::ProductOnly);
    scratch->runSql(
        "INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, PATIENT_FIRST_NAME,"
        " PATIENT_BIRTHDAY, PATIENT_SEX, SHOW_FLAG) VALUES (1, '012', '山田', '太郎', '1950-01-01', 1, 1);\n"
        "INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, PATIENT_FIRST_NAME,"
        " PATIENT_BIRTHDAY, PATIENT_SEX, SHOW_FLAG) VALUES (2, '0001', '田中', NULL, NULL, 2, 1);\n"
        "INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, PATIENT_FIRST_NAME,"
        " PATIENT_BIRTHDAY, PATIENT_SEX, SHOW_FLAG) VALUES (3, '120', '佐藤', '花子', NULL, NULL, 1);\n"
        "COMMIT;\n");
  }
  static void TearDownTestSuite() {
    delete scratch;
    scratch = nullptr;
  }
  void SetUp() override { db = scratch->open(); }

  static QList<ColumnSpec> patientColumns() {
    ColumnSpec amount{"ZENZAN", "前月残高"};
    amount.kind = CellKind::Money;
    return {{"PAT_ID"},  {"PAT_CD"},   {"PAT_NAME"}, {"PAT_BIRTHDAY"},
            {"IS_MALE"}, amount,       {""},         {"NO_SUCH_FIELD"}};
  }
  QStringList rowTexts(const ListGrid& grid, int row) const {
    QStringList texts;
    for (int c = 1; c <= grid.maxCols(); ++c) texts << grid.cellText(c, row);
    return texts;
  }

  static constexpr const char* kPatientQuery =
      "SELECT P.PATIENT_ID AS PAT_ID, P.PATIENT_CODE AS PAT_CD,"
      " P.PATIENT_FAMILY_NAME AS pat_name, P.PATIENT_BIRTHDAY AS PAT_BIRTHDAY,"
      " (P.PATIENT_SEX = 1) AS IS_MALE, CAST(P.PATIENT_ID * -1500 AS NUMERIC(18,4)) AS ZENZAN,"
      " P.PATIENT_FIRST_NAME AS NOT_SHOWN"
      " FROM PATIENT P ORDER BY P.PATIENT_ID";

  static ScratchDatabase* scratch;
  std::unique_ptr<Db> db;
};

ScratchDatabase* GridAccessTest::scratch = nullptr;

TEST_F(GridAccessTest, ByColumnAppendsBelowTheExistingRowsMatchingColumnIds) {
  ListGrid grid;
  grid.setColumns(patientColumns());
  grid.setMaxRows(3);
  grid.setCellValue(2, 3, "kept");
  QSqlQuery query = db->query(kPatientQuery);

  EXPECT_EQ(LoadRecordsetToGrid(grid, &query, "PAT_ID", true), 3);

  ASSERT_EQ(grid.maxRows(), 6);
  EXPECT_EQ(grid.cellText(2, 3), "kept");
  EXPECT_EQ(rowTexts(grid, 4), QStringList({"1", "012", "山田", "1950/01/01", "1", "-1500", "", ""}));
  EXPECT_EQ(rowTexts(grid, 5), QStringList({"2", "0001", "田中", "", "0", "-3000", "", ""}));
  EXPECT_EQ(rowTexts(grid, 6), QStringList({"3", "120", "佐藤", "", "", "-4500", "", ""}))
      << "a null boolean leaves the cell empty";
  EXPECT_EQ(grid.rowData(4), 1);
  EXPECT_EQ(grid.rowData(6), 3);
  EXPECT_EQ(grid.row(), 6) << "the last appended row is the current row";
}

TEST_F(GridAccessTest, ByFieldPutsTheKeyIntoRowDataOnly) {
  ListGrid grid;
  grid.setColumns(patientColumns());
  QSqlQuery query = db->query(kPatientQuery);

  EXPECT_EQ(LoadRecordsetToGrid(grid, &query, "pat_id", false), 3);

  ASSERT_EQ(grid.maxRows(), 3);
  EXPECT_EQ(rowTexts(grid, 1), QStringList({"", "012", "山田", "1950/01/01", "1", "-1500", "", ""}));
  EXPECT_EQ(rowTexts(grid, 2), QStringList({"", "0001", "田中", "", "0", "-3000", "", ""}));
  EXPECT_EQ(grid.rowData(2), 2);
}

TEST_F(GridAccessTest, KeyFieldBecomesRowDataFromItsLeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* expression;
    std::int32_t rowData;
  };
  const Case cases[] = {
      {"0", 0},
      {"CAST(2.5 AS NUMERIC(18,4))", 2},
      {"CAST(3.5 AS NUMERIC(18,4))", 4},
      {"CAST(-2.5 AS NUMERIC(18,4))", -2},
      {"CAST(2.6 AS NUMERIC(18,4))", 3},
      {"'12abc'", 12},
      {"'  7'", 7},
      {"'abc'", 0},
      {"-2147483648", INT32_MIN},
      {"CAST(NULL AS INTEGER)", 0},
      {"TRUE", 0},
  };
  for (const Case& c : cases) {
    for (bool byColumn : {true, false}) {
      SCOPED_TRACE(std::string(c.expression) + (byColumn ? " by column" : " by field"));
      ListGrid grid;
      grid.setColumns({{"FLG"}, {"OTHER"}});
      QSqlQuery query = db->query(QString("SELECT %1 AS FLG, CAST('x' AS VARCHAR(10)) AS OTHER FROM RDB$DATABASE").arg(c.expression));
      ASSERT_EQ(LoadRecordsetToGrid(grid, &query, "FLG", byColumn), 1);
      EXPECT_EQ(grid.rowData(1), c.rowData);
      EXPECT_EQ(grid.cellText(2, 1), "x");
    }
  }
}

TEST_F(GridAccessTest, KeyFieldTheResultDoesNotHaveIsNoFailure) {
  for (bool byColumn : {true, false}) {
    ListGrid grid;
    grid.setColumns(patientColumns());
    QSqlQuery query = db->query(kPatientQuery);
    EXPECT_EQ(LoadRecordsetToGrid(grid, &query, "MISSING", byColumn), 3);
    EXPECT_EQ(grid.rowData(1), 0);
    EXPECT_EQ(grid.cellText(1, 1), "1");
  }
}

TEST_F(GridAccessTest, EmptyOrAbsentResultAppendsNothing) {
  ListGrid grid;
  grid.setColumns(patientColumns());
  grid.setMaxRows(2);
  grid.setCellValue(1, 2, "x");
  QSqlQuery empty = db->query("SELECT PATIENT_ID AS PAT_ID FROM PATIENT WHERE 1=0");
  EXPECT_EQ(LoadRecordsetToGrid(grid, &empty, "", true), 0);
  EXPECT_EQ(LoadRecordsetToGrid(grid, nullptr, "PAT_ID", true), 0);
  EXPECT_EQ(LoadRecordsetToGrid(grid, nullptr, "PAT_ID", false), 0);
  EXPECT_EQ(grid.maxRows(), 2);
  EXPECT_EQ(grid.cellText(1, 2), "x");
}

TEST_F(GridAccessTest, AFetchErrorEndsTheLoadWithZero) {
  for (bool byColumn : {true, false}) {
    ListGrid grid;
    grid.setColumns(patientColumns());
    QSqlQuery query = db->query(
        "SELECT PATIENT_ID AS PAT_ID, 1/(PATIENT_ID-2) AS BAD FROM PATIENT ORDER BY PATIENT_ID");
    EXPECT_EQ(LoadRecordsetToGrid(grid, &query, "", byColumn), 0);
    EXPECT_LE(grid.maxRows(), 1) << "rows fetched before the error may stay";
  }
}

TEST_F(GridAccessTest, ByFieldStopsAtAValueTheGridCannotTake) {
  ListGrid grid;
  grid.setColumns(patientColumns());
  QSqlQuery query = db->query("SELECT 'abc' AS ZENZAN FROM RDB$DATABASE");
  EXPECT_EQ(LoadRecordsetToGrid(grid, &query, "", false), 0);
  QSqlQuery again = db->query("SELECT 'abc' AS ZENZAN, 5 AS PAT_ID FROM RDB$DATABASE");
  EXPECT_EQ(LoadRecordsetToGrid(grid, &again, "", true), 1) << "by column only that cell fails";
  EXPECT_EQ(grid.cellText(1, 2), "5");
}

TEST_F(GridAccessTest, CellsByIdOutsideTheGridReadEmptyAndAreNotWritten) {
  ListGrid grid;
  grid.setColumns(grid_test::BalanceColumns());
  grid.setMaxRows(2);
  ASSERT_TRUE(SetCellTextByID(grid, "NYUKIN", 2, "-1500"));
  EXPECT_EQ(GetCellTextByID(grid, "nyukin", 2), "-1500");
  EXPECT_EQ(GetCellText(grid, grid_test::kNyukin, 2), "-1500");
  EXPECT_EQ(GetCellTextByID(grid, "ZENZAN", 2), "") << "an empty money cell reads empty";

  EXPECT_EQ(GetCellTextByID(grid, "NYUKIN", 3), "");
  EXPECT_EQ(GetCellTextByID(grid, "PVD_ID", 1), "");
  EXPECT_EQ(GetCellTextByID(grid, "", 1), "");
  EXPECT_FALSE(SetCellTextByID(grid, "NYUKIN", 3, "1"));
  EXPECT_FALSE(SetCellTextByID(grid, "PVD_ID", 1, "1"));
  EXPECT_FALSE(SetCellTextByID(grid, "NYUKIN", 1, "abc")) << "a write the cell refuses";
  EXPECT_FALSE(SetCellTextByID(grid, "KURIKOSHI", 1, "1"));
  EXPECT_EQ(grid.maxRows(), 2);
  EXPECT_EQ(GetCellTextByID(grid, "NYUKIN", 1), "");
}

TEST(CellMoneyTest, ReadsTheAmountOfACellByIdOrNothing) {
  ListGrid grid;
  grid.setColumns(grid_test::BalanceColumns());
  grid.setMaxRows(2);
  ASSERT_TRUE(SetCellTextByID(grid, "NYUKIN", 1, "-1500"));
  ASSERT_TRUE(SetCellTextByID(grid, "PAT_CD", 1, "1,234円"));
  ASSERT_TRUE(SetCellTextByID(grid, "PAT_NAME", 1, "山田"));

  EXPECT_EQ(CellMoney(grid, "nyukin", 1), Money::fromYen(-1500));
  EXPECT_EQ(CellMoney(grid, "PAT_CD", 1), Money::fromYen(1234)) << "read as a typed amount";
  EXPECT_EQ(CellMoney(grid, "PAT_NAME", 1), std::nullopt);
  EXPECT_EQ(CellMoney(grid, "ZENZAN", 1), std::nullopt) << "an empty cell";
  EXPECT_EQ(CellMoney(grid, "NYUKIN", 3), std::nullopt);
  EXPECT_EQ(CellMoney(grid, "PVD_ID", 1), std::nullopt);
}

}  // namespace
