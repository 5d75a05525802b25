// The billing import of a closed month: the screen shows the month's claims
// and says it is closed; 取込 refuses before it asks anything, and nothing
// is written.

#include "billing_import_fixture.h"
#include "closed_months.h"

// Patient 1 has one claim billed in 2007/12 for service month 2007/11. The base set-up runs first,
// so the rows go into a prepared fixture.
class ClosedMonthImportTest : public WithMonthsOpened<BillingImportTest> {
 protected:
  void SetUp() override {
    WithMonthsOpened::SetUp();
    addPatient({.id = 1});
    addBilling(1, "P1", "2007/12/01", "2007/11/01", "8000");
  }
};

TEST_F(ClosedMonthImportTest, ImportIntoAClosedMonthIsRefusedBeforeAnythingIsAsked) {
  closeThrough(QDate(2007, 12, 1));
  const bool imported = showScreen(QDate(2007, 12, 1), [&](BillingImportWindow& window) {
    EXPECT_EQ(window.windowTitle(), "請求額確認・取込（締め済み）");
    EXPECT_EQ(column("patientId"), QStringList({"1"}));
    tick(1);
    pressImport();
  });

  EXPECT_FALSE(imported);
  // Exactly one message: the refusal takes the place of the question an import otherwise asks
  // first.
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].text,
            "平成19年12月は締め済みです。変更するには締めを解除してください。");
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(seikyuRows().isEmpty());
  EXPECT_TRUE(zandakaRows().isEmpty());
  // A completed import clears the ticks; a refused one leaves them as the user set them.
  EXPECT_EQ(column("tick"), QStringList({"1"}));
}

TEST_F(ClosedMonthImportTest, AMonthClosedAfterTheSearchIsRefusedToo) {
  openScreen();
  EXPECT_EQ(window_->windowTitle(), "請求額確認・取込");
  // The month is closed only after the search, so the title still shows it as open. The refusal
  // therefore depends on a check made when the import starts.
  closeThrough(QDate(2007, 12, 1));

  EXPECT_EQ(window_->ImportRows(), 0);
  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"平成19年12月は締め済みです。変更するには締めを解除してください。"}));
  EXPECT_TRUE(seikyuRows().isEmpty());
}

TEST_F(ClosedMonthImportTest, TheMonthAfterTheClosedOnesImportsAsEver) {
  // The January screen lists only this claim, so the count below is 1 although patient 1 also has
  // the December claim.
  addBilling(1, "P1", "2008/01/01", "2007/12/01", "6000");
  closeThrough(QDate(2007, 12, 1));
  openScreen("平成20年1月");
  EXPECT_EQ(window_->windowTitle(), "請求額確認・取込");

  pressImport();
  EXPECT_EQ(platform_.messageTexts().last(), "1件の請求情報を取り込みました。");
  EXPECT_EQ(seikyuRows().size(), 1);
}
