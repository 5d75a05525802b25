// The import screen's list: which claims make which rows, the amounts, how
// each row is completed, the filters, and a search that cannot read.

#include "billing_import_fixture.h"
#include "ledger/billing_import/billed_amount_query.h"

class BilledAmountSearchTest : public BillingImportTest {};

TEST_F(BilledAmountSearchTest, DetailTableIsTheFiscalYearsFromApril) {
  const struct {
    QDate month;
    QString table;
  } cases[] = {
      {QDate(2007, 12, 1), "CLAIM_DETAIL_TEXT_2007"},
      {QDate(2008, 1, 1), "CLAIM_DETAIL_TEXT_2007"},
      {QDate(2008, 3, 1), "CLAIM_DETAIL_TEXT_2007"},
      {QDate(2008, 4, 1), "CLAIM_DETAIL_TEXT_2008"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetailTableName(c.month), c.table) << c.month.toString().toStdString();

  // The amounts come from that table only.
  addPatient({.id = 1});
  for (const QString month : {"2008/01/01", "2008/03/01", "2008/04/01"}) {
    const int claimId = addClaim(1, "P1", month, month);
    addDetail(claimId, "CLAIM_DETAIL_TEXT_2007", kCareItem1, "700");
    addDetail(claimId, "CLAIM_DETAIL_TEXT_2008", kCareItem1, "800");
  }
  openScreen("平成20年1月");
  EXPECT_EQ(column("careAmount"), QStringList({"700"}));
  search("平成20年3月");
  EXPECT_EQ(column("careAmount"), QStringList({"700"}));
  search("平成20年4月");
  EXPECT_EQ(column("careAmount"), QStringList({"800"}));
}

TEST_F(BilledAmountSearchTest, OneRowPerPatientServiceMonthAndProviderInKanaOrder) {
  addProvider("P1", "さくら訪問介護");
  addPatient({.id = 1, .familyName = "山田", .firstName = "花子", .familyKana = "やまだ",
              .firstKana = "はなこ", .sex = 2});
  addPatient({.id = 2, .familyName = "伊藤", .firstName = "一郎", .familyKana = "いとう",
              .firstKana = "いちろう"});
  addPatient({.id = 3, .familyKana = "あべ"});
  // Patient 1: two service months; patient 2: two providers, one unknown.
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "1000");
  addBilling(1, "P1", "2007/12/01", "2007/10/01", "300");
  addBilling(2, "P1", "2007/12/01", "2007/11/01", "2000", "150");
  addBilling(2, "P9", "2007/12/01", "2007/11/01", "400");
  // Another billing month, and a claim without a care item or self-pay row.
  addBilling(1, "P1", "2007/11/01", "2007/10/01", "5000");
  addDetail(addClaim(3, "P1", "2007/12/01", "2007/11/01"), "CLAIM_DETAIL_TEXT_2007", kOtherItem,
            "900");

  openScreen();
  EXPECT_EQ(column("patientId"), QStringList({"2", "2", "1", "1"}));
  EXPECT_EQ(column("patientName"),
            QStringList({"伊藤　一郎", "伊藤　一郎", "山田　花子", "山田　花子"}));
  EXPECT_EQ(column("kana"),
            QStringList({"いとういちろう", "いとういちろう", "やまだはなこ", "やまだはなこ"}));
  EXPECT_EQ(column("sex"), QStringList({"男", "男", "女", "女"}));
  EXPECT_EQ(column("patientCode"), QStringList({"002", "002", "001", "001"}));
  EXPECT_EQ(column("providerName").mid(2), QStringList({"さくら訪問介護", "さくら訪問介護"}));
  QStringList patient2;
  for (int row = 1; row <= 2; ++row)
    patient2 << cell("providerId", row) + ":" + cell("providerName", row) + ":" + cell("careAmount", row) +
                    ":" + cell("selfPay", row) + ":" + cell("total", row);
  patient2.sort();
  EXPECT_EQ(patient2, QStringList({"P1:さくら訪問介護:2000:150:2150", "P9::400:0:400"}));
  QStringList patient1 = {cell("serviceMonth", 3) + ":" + cell("careAmount", 3),
                          cell("serviceMonth", 4) + ":" + cell("careAmount", 4)};
  patient1.sort();
  EXPECT_EQ(patient1, QStringList({"平成19年10月:300", "平成19年11月:1000"}));

  // Nothing is ticked after a search, also when rows were ticked before.
  EXPECT_EQ(column("tick"), QStringList({"", "", "", ""}));
  tick(1);
  search("平成19年12月");
  EXPECT_EQ(column("tick"), QStringList({"", "", "", ""}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(BilledAmountSearchTest, CareAmountSumsOnlyCareItemsAndSelfPayCountsOncePerClaim) {
  addPatient({.id = 1});
  addPatient({.id = 2, .familyKana = "よしだ"});
  // Two care items, another item and a self-pay row on one claim.
  const int fanOut = addClaim(1, "P1", "2007/12/01", "2007/11/01");
  addDetail(fanOut, "CLAIM_DETAIL_TEXT_2007", kCareItem1, "8000");
  addDetail(fanOut, "CLAIM_DETAIL_TEXT_2007", kCareItem2, "450");
  addDetail(fanOut, "CLAIM_DETAIL_TEXT_2007", kOtherItem, "90000");
  addSelfPay(fanOut, {"1000", "NULL", "200", "50"});
  // The same patient and month at the same provider: one more claim with the
  // last two care items (one of them empty, one with a fraction) and a
  // self-pay row with the other amounts.
  const int second = addClaim(1, "P1", "2007/12/01", "2007/11/01");
  addDetail(second, "CLAIM_DETAIL_TEXT_2007", kCareItem3, "NULL");
  addDetail(second, "CLAIM_DETAIL_TEXT_2007", kCareItem4, "99.6");
  addSelfPay(second, {"NULL", "NULL", "NULL", "NULL", "1", "2", "3", "4"});
  // A claim with a self-pay row only.
  addSelfPay(addClaim(2, "P1", "2007/12/01", "2007/11/01"), {"1250"});

  openScreen();
  ASSERT_EQ(grid().maxRows(), 2);
  EXPECT_EQ(cell("careAmount", 1), "8550");
  EXPECT_EQ(cell("selfPay", 1), "1260");
  EXPECT_EQ(cell("total", 1), "9810");
  EXPECT_EQ(cell("careAmount", 2), "0");
  EXPECT_EQ(cell("selfPay", 2), "1250");
  EXPECT_EQ(cell("total", 2), "1250");
}

TEST_F(BilledAmountSearchTest, SexTextAndFilters) {
  const struct {
    int id;
    QString code;
    QString kana;
    std::optional<int> sex;
    QString sexText;
  } patients[] = {
      {1, "0012", "やまだあきこ", 1, "男"},  {2, "1234", "ヤマダアキコ", 2, "女"},
      {3, "123", "たなか", 3, ""},         {4, "1A3", "すずき", std::nullopt, ""},
      {5, "0456", "さとう", 0, ""},
  };
  for (const auto& p : patients) {
    addPatient({.id = p.id, .code = p.code, .familyKana = p.kana, .firstKana = "", .sex = p.sex});
    addBilling(p.id, "P1", "2007/12/01", "2007/11/01", "100");
  }
  openScreen();
  for (const auto& p : patients)
    EXPECT_EQ(cell("sex", rowOf(p.id)), p.sexText) << p.id;

  const struct {
    QString code, kana;
    QStringList kept;  // patient codes in list order
  } filters[] = {
      {"", "", {"0456", "1A3", "123", "0012", "1234"}},
      {"", "あ", {"0012"}},
      {"12", "", {"123", "0012", "1234"}},
      {"1?3", "", {"1A3", "123", "1234"}},
      {"0", "ら", {}},
  };
  for (const auto& f : filters) {
    window_->patientCodeFilter()->setText(f.code);
    window_->kanaFilter()->setText(f.kana);
    window_->searchButton()->click();
    EXPECT_EQ(column("patientCode"), f.kept) << f.code.toStdString() << " " << f.kana.toStdString();
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// A read that fails half-way (a detail value the sum cannot convert) says
// why, and leaves an empty list that 取込 will not import.
TEST_F(BilledAmountSearchTest, ASearchThatCannotReadSaysSoAndLeavesAnEmptyList) {
  addPatient({.id = 1});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "100");
  exec("RECREATE TABLE CLAIM_DETAIL_TEXT_2009 (CLAIM_ID INTEGER, SYSTEM_BIND_PATH INTEGER,"
       " DETAIL_VALUE VARCHAR(20))");
  const int claimId = addClaim(1, "P1", "2009/05/01", "2009/04/01");
  addDetail(claimId, "CLAIM_DETAIL_TEXT_2009", kCareItem1, "'12x'");
  openScreen();
  ASSERT_EQ(grid().maxRows(), 1);

  search("平成21年5月");
  exec("DROP TABLE CLAIM_DETAIL_TEXT_2009");
  EXPECT_EQ(grid().maxRows(), 0);
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Error);
  EXPECT_TRUE(platform_.messages[0].text.startsWith("請求額を読み込めませんでした。\r\n"))
      << platform_.messages[0].text.toStdString();
  EXPECT_TRUE(grid().redraw());
  EXPECT_EQ(window_->searchedMonth(), std::nullopt);
}

// A malformed filter: the list is empty (not every claim of the month,
// half-completed), the message is Japanese throughout, and 取込 asks for a
// new search instead of offering to import.
TEST_F(BilledAmountSearchTest, AMalformedFilterLeavesAnEmptyListAndAJapaneseMessage) {
  addPatient({.id = 1, .code = QString("A1")});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "100");
  const struct {
    QLineEdit* (BillingImportWindow::*field)() const;
    const char* filter;
    const char* reason;
  } cases[] = {
      {&BillingImportWindow::patientCodeFilter, "[", "検索文字列の「[」に対応する「]」がありません。"},
      {&BillingImportWindow::kanaFilter, "や[まだ", "検索文字列の「[」に対応する「]」がありません。"},
      {&BillingImportWindow::patientCodeFilter, "[9-0]", "検索文字列の範囲「9-0」は大きい文字から始まっています。"
                   "「0-9」のように小さい文字から書いてください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    platform_.messages.clear();
    openScreen();
    ASSERT_EQ(grid().maxRows(), 1);
    (window_.get()->*c.field)()->setText(QString::fromUtf8(c.filter));
    window_->searchButton()->click();
    EXPECT_EQ(grid().maxRows(), 0);
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_EQ(platform_.messages[0].text,
              "請求額を読み込めませんでした。\r\n" + QString::fromUtf8(c.reason));
    EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Error);

    window_->importButton()->click();
    ASSERT_EQ(platform_.messages.size(), 2);
    EXPECT_EQ(platform_.messages[1].text,
              "請求年月が一覧の月と違います。\r\n一覧は検索されていません。"
              "取り込む月で検索し直してください。");
    EXPECT_TRUE(seikyuRows().isEmpty());
  }
}

// A billing month of a fiscal year the billing product has no detail table
// for: the user is told which fiscal year has no claim details, the list is
// empty, and it is the searched month's list.
TEST_F(BilledAmountSearchTest, AFiscalYearWithoutDetailsIsNamedInsteadOfTheDatabaseError) {
  addPatient({.id = 1});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "100");
  const struct {
    const char* month;
    const char* message;
  } cases[] = {
      {"平成22年5月", "ホロネアに平成22年度（2010年4月～2011年3月）の請求明細がありません。"},
      {"平成22年3月", "ホロネアに平成21年度（2009年4月～2010年3月）の請求明細がありません。"},
      {"令和2年1月", "ホロネアに令和1年度（2019年4月～2020年3月）の請求明細がありません。"},
  };
  openScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    platform_.messages.clear();
    search(QString::fromUtf8(c.month));
    EXPECT_EQ(grid().maxRows(), 0);
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_EQ(platform_.messages[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(platform_.messages[0].text.contains("CLAIM_DETAIL_TEXT"));
    EXPECT_TRUE(window_->searchedMonth().has_value());
  }
}
