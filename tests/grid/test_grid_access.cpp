// A model over typed rows, and reading and writing cells by column ID.
#include <gtest/gtest.h>

#include <memory>

#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/row_list_model.h"
#include "grid_columns.h"

namespace {

struct Payment {
  int patientId = 0;
  Money paid;
};

enum class PaymentColumn { PatientId, Paid };

class PaymentModel : public RowListModel<Payment, PaymentColumn> {
 public:
  using RowListModel::RowListModel;

 protected:
  // Fills the row's cells from its record. Rows count from 1 here, as in the grid.
  void showRecord(int row) override {
    show(row, PaymentColumn::PatientId, QString::number(record(row).patientId));
    show(row, PaymentColumn::Paid, record(row).paid.toPlainText());
  }
};

QList<ColumnSpec> paymentColumns() {
  return {TextColumn("patientId", "ID", 0, true), MoneyColumn("paid", "入金額", false)};
}

std::vector<Payment> payments(std::initializer_list<int> ids) {
  std::vector<Payment> rows;
  // The amount follows from the ID, 300 yen for patient 3, so a cell shows whose record it came
  // from.
  for (int id : ids) rows.push_back({id, Money::fromYen(id * 100)});
  return rows;
}

// The records stay beside their rows whichever way the rows change, so that a
// row's patient is never another row's.
TEST(RowListModelTest, RecordsFollowTheirRowsThroughEveryChange) {
  ListGrid grid;
  auto* model = new PaymentModel;
  grid.setListModel(model);
  grid.setColumns(paymentColumns());
  model->setRecords(payments({1, 2, 3, 4}));
  ASSERT_EQ(grid.maxRows(), 4);
  // cellText() takes the column first, then the row.
  EXPECT_EQ(grid.cellText(1, 2), "2");
  EXPECT_EQ(grid.cellText(2, 3), "300");

  model->removeRecord(2);
  // Removing record 2 leaves patients 1, 3 and 4. Deleting the first row then leaves 3 and 4 with
  // a blank row after them, whose record is a default one with patient 0.
  grid.deleteRows(1, 1);      // the grid's own removal leaves an empty row at the end
  ASSERT_EQ(model->recordCount(), 3);
  EXPECT_EQ(model->record(1).patientId, 3);
  EXPECT_EQ(model->record(2).patientId, 4);
  EXPECT_EQ(model->record(3).patientId, 0);
  EXPECT_EQ(grid.cellText(1, 1), "3");

  // Shrinking the grid drops the records of the lost rows too, so the next append lands in row 2.
  grid.setMaxRows(1);
  EXPECT_EQ(model->recordCount(), 1);
  EXPECT_EQ(model->appendRecord({9, Money::fromYen(5)}), 2);
  EXPECT_EQ(grid.cellText(1, 2), "9");
  // Replaces the records instead of adding to them: one row is left.
  model->setRecords(payments({7}));
  EXPECT_EQ(grid.maxRows(), 1);
  EXPECT_EQ(grid.cellText(2, 1), "700");
}

// What a user typed is read back as the amount the cell stored, never as text.
TEST(RowListModelTest, AmountIsTheStoredMoney) {
  ListGrid grid;
  auto* model = new PaymentModel;
  grid.setListModel(model);
  grid.setColumns(paymentColumns());
  model->setRecords(payments({1}));
  ASSERT_TRUE(grid.setCellValue(2, 1, "-1,500.5"));
  EXPECT_EQ(model->amount(1, PaymentColumn::Paid), Money::fromPlainText("-1500.5"));
  // An emptied cell gives no amount, which is kept distinct from zero.
  ASSERT_TRUE(grid.setCellValue(2, 1, ""));
  EXPECT_EQ(model->amount(1, PaymentColumn::Paid), std::nullopt);
}

TEST(GridAccessTest, CellsByIdOutsideTheGridReadEmptyAndAreNotWritten) {
  ListGrid grid;
  grid.setColumns(grid_test::BalanceColumns());
  grid.setMaxRows(2);
  ASSERT_TRUE(SetCellTextByID(grid, "NYUKIN", 2, "-1500"));
  // The ID is found whatever its case.
  EXPECT_EQ(GetCellTextByID(grid, "nyukin", 2), "-1500");
  EXPECT_EQ(GetCellText(grid, grid_test::kNyukin, 2), "-1500");
  EXPECT_EQ(GetCellTextByID(grid, "ZENZAN", 2), "") << "an empty money cell reads empty";

  EXPECT_EQ(GetCellTextByID(grid, "NYUKIN", 3), "");
  EXPECT_EQ(GetCellTextByID(grid, "PVD_ID", 1), "");
  EXPECT_EQ(GetCellTextByID(grid, "", 1), "");
  EXPECT_FALSE(SetCellTextByID(grid, "NYUKIN", 3, "1"));
  EXPECT_FALSE(SetCellTextByID(grid, "PVD_ID", 1, "1"));
  EXPECT_FALSE(SetCellTextByID(grid, "NYUKIN", 1, "abc")) << "a write the cell refuses";
  // The balance is a locked column computed from a formula, so a write to it is refused.
  EXPECT_FALSE(SetCellTextByID(grid, "KURIKOSHI", 1, "1"));
  // The write to row 3 did not make the grid grow.
  EXPECT_EQ(grid.maxRows(), 2);
  // The refused "abc" left the cell as it was, still empty.
  EXPECT_EQ(GetCellTextByID(grid, "NYUKIN", 1), "");
}

}  // namespace
