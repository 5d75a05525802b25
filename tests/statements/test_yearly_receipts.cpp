// 年間領収書（医療費控除用）: the year's payments by their dates, what each
// settled with its class and the amount that counts, read back from the PDF.

#include <QTemporaryDir>

#include "document/statements_document.h"
#include "document/yearly_receipt_page.h"
#include "ledger/medical_deduction/deduction_settings.h"
#include "money_helpers.h"
#include "pdf_reader.h"
#include "statements_fixture.h"

namespace {

// Checks the yearly receipt from ledger rows to printed page. The fixture inserts bills and
// payments, ReadYearlyReceipts settles one against the other and works out what counts, and the
// receipts are then drawn, written as PDF and read back. Text from the reader has its runs of
// spaces and tabs squeezed to one space here, since the gaps between columns would otherwise break
// the comparison with whole table rows; line breaks stay. The expected sums follow from the rows
// in fillYear, so a change to an amount there has to be carried into the tests.
QString YearlySqueezed(const QString& text) {
  QString squeezed = text;
  squeezed.replace(QRegularExpression("[ \\t]+"), " ");
  return squeezed;
}

}  // namespace

class YearlyReceiptTest : public StatementsTest {
 protected:
  // Each arg() call fills the lowest markers still open, so the calls must keep the order of %1 to
  // %7. The amount goes in unquoted and has to be a valid SQL number. Type 1 ends up in the care
  // column of the receipt and type 2 in the one after it.
  void yearlyBill(int id, int patientId, const QString& billingMonth, const QString& serviceMonth,
                  int type, const QString& provider, const QString& amount) {
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%4',%5,'%6',%7,'')")
             .arg(id)
             .arg(patientId)
             .arg(billingMonth, serviceMonth)
             .arg(type)
             .arg(provider, amount));
  }
  // The billing month says which bills are settled, the day says which year's receipt the payment
  // belongs to. The provider is left NULL, so one payment can cover bills of several providers in
  // that month.
  void yearlyPay(int id, int patientId, const QString& billingMonth, const QString& day,
                 const QString& amount) {
    exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                 "kingaku,remarks) VALUES (%1,%2,'%3','%4',NULL,%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(billingMonth, day, amount));
  }

  // 1 青木: 訪問看護 billed in December 2025, paid 500 in 2025 and 1,500 in
  //   January 2026; デイ (福祉系) for February (no 医療系 that month: 0) and
  //   May (in the plan: counts, its meals never).
  // 2 井上: 特養 care 25,001 and 食費・居住費 41,000 (half each counts), a
  //   provider never classed (未設定), 70,000 paid: 2,999 left as a credit.
  // 3 上田: paid only in 2027: no page.
  void fillYear() {
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('M1', 'あおば訪問看護')");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('T1', 'やすらぎ特養')");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('U1', 'みなと福祉用具')");
    // U1 is left out on purpose: it has to appear as 未設定 and raise the run's one warning. P2 is
    // given a class but not inserted here, as it is already in the base data.
    SaveProviderDeductionSettings(*db_, {{.providerId = "M1", .serviceClass = ServiceClass::Medical},
                                         {.providerId = "P2", .serviceClass = ServiceClass::Welfare},
                                         {.providerId = "T1", .serviceClass = ServiceClass::NursingHome}});
    addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎"), .familyKana = "あおき"});
    addPatient({.id = 2, .familyName = "井上", .firstName = QString("花子"), .familyKana = "いのうえ"});
    addPatient({.id = 3, .familyName = "上田", .firstName = QString("次郎"), .familyKana = "うえだ"});
    // The plan starts in May 2026, between the two デイ months, so February falls outside it and May
    // inside.
    SaveCarePlanSettings(*db_, {{.patientId = 1, .planOffice = "ほのか居宅介護支援",
                                 .medicalFrom = QDate(2026, 5, 1)}});

    // The 2,000 is settled in two parts: 500 in December 2025 and the other 1,500 in January 2026.
    // Only the second part belongs to the receipt for 2026.
    yearlyBill(1, 1, "2025/12/01", "2025/11/01", 1, "M1", "2000");
    yearlyBill(2, 1, "2026/03/01", "2026/02/01", 1, "P2", "3000");
    yearlyBill(3, 1, "2026/06/01", "2026/05/01", 1, "P2", "5000");
    yearlyBill(4, 1, "2026/06/01", "2026/05/01", 2, "P2", "800");
    yearlyPay(1, 1, "2025/12/01", "2025/12/28", "500");
    yearlyPay(2, 1, "2025/12/01", "2026/01/10", "1500");
    yearlyPay(3, 1, "2026/03/01", "2026/03/20", "3000");
    yearlyPay(4, 1, "2026/06/01", "2026/06/25", "5800");

    // Billed in all: 25,001 + 41,000 + 1,000 = 67,001. The payment of 70,000 covers this and
    // leaves 2,999.
    yearlyBill(5, 2, "2026/10/01", "2026/09/01", 1, "T1", "25001");
    yearlyBill(6, 2, "2026/10/01", "2026/09/01", 2, "T1", "41000");
    yearlyBill(7, 2, "2026/10/01", "2026/09/01", 1, "U1", "1000");
    yearlyPay(5, 2, "2026/10/01", "2026/10/28", "70000");

    // Billed in 2026 but paid on 6 January 2027, so the date of payment and not that of the bill
    // must decide the year.
    yearlyBill(8, 3, "2026/12/01", "2026/11/01", 1, "M1", "4000");
    yearlyPay(6, 3, "2026/12/01", "2027/01/06", "4000");
  }

  // Without codes the request covers every patient; with codes, only those named.
  YearlyReceiptRequest yearly(std::optional<QStringList> codes = std::nullopt) const {
    return {.year = 2026, .issueDate = QDate(2027, 1, 15), .codes = codes};
  }

  QTemporaryDir dir_;
};

TEST_F(YearlyReceiptTest, ThePaymentsOfTheYearAndWhatCounts) {
  fillYear();
  const YearlyReceiptRun run = ReadYearlyReceipts(*db_, yearly());
  ASSERT_TRUE(run.problem.isEmpty()) << run.problem.toStdString();
  ASSERT_EQ(run.receipts.size(), 2);
  // 上田, whose one payment falls in 2027.
  EXPECT_EQ(run.skipped, 1);
  const YearlyReceipt& aoki = run.receipts[0];
  EXPECT_EQ(aoki.payments, 3);
  // 1,500 + 3,000 + 5,800. The 500 paid in 2025 is in neither this sum nor the count of three
  // payments.
  EXPECT_EQ(aoki.paidTotal, yen(10300));
  // 1,500 for the nursing visits and 5,000 for May. February's 3,000 and the 800 of type 2 add
  // nothing.
  EXPECT_EQ(aoki.deductibleTotal, yen(6500));
  EXPECT_EQ(aoki.planOffice, "ほのか居宅介護支援");
  EXPECT_TRUE(aoki.hasWelfare);
  const YearlyReceipt& inoue = run.receipts[1];
  EXPECT_EQ(inoue.paidTotal, yen(70000));
  // Half of 25,001 + 41,000 is 33,000.5, and the half yen is dropped. The 1,000 of the unclassed
  // provider adds nothing.
  EXPECT_EQ(inoue.deductibleTotal, yen(33000));
  ASSERT_EQ(run.warnings.size(), 1);
  EXPECT_TRUE(run.warnings[0].contains("U1 みなと福祉用具")) << run.warnings[0].toStdString();

  const QString target = dir_.filePath("yearly.pdf");
  const document::Outcome outcome = document::WritePdf(
      target, "t", YearlyReceiptsDocument(run.receipts, office(), QDate(2027, 1, 15)));
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  QStringList pages = pdf_reader::PageTexts(target);
  ASSERT_EQ(pages.size(), 2);
  for (QString& page : pages) page = YearlySqueezed(page);
  for (const char* text : {
           "年間領収書(医療費控除用)",  // widths folded by the reader
           "青木 一郎 様",
           "令和8年分 (2026年1月1日から12月31日までのお支払い)",
           "居宅介護支援事業者 ほのか居宅介護支援",
           "ほのか介護サービス",
           "医療費控除の対象となる金額 6,500円",
           "令和8年1月10日 1,500円 令和7年11月 あおば訪問看護 医療系 1,500円 0円 0円 1,500円",
           "令和8年3月20日 3,000円 令和8年2月 さくらデイサービス 福祉系 3,000円 0円 0円 0円",
           "令和8年6月25日 5,800円 令和8年5月 さくらデイサービス 福祉系 5,000円 800円 0円 5,000円",
           "合計 10,300円",
       })
    EXPECT_TRUE(pages[0].contains(text)) << text << "\n" << pages[0].toStdString();
  // The day of the 2025 payment, which must not be printed although its bill is the one settled in
  // January.
  EXPECT_FALSE(pages[0].contains("令和7年12月28日")) << pages[0].toStdString();
  // The second provider's row is expected without a payment date or sum of its own, because the
  // same 70,000 settles both.
  for (const char* text : {
           "井上 花子 様",
           "医療費控除の対象となる金額 33,000円",
           "令和8年10月28日 70,000円 令和8年9月 やすらぎ特養 特養 25,001円 41,000円 0円 33,000円",
           "令和8年9月 みなと福祉用具 未設定 1,000円 0円 0円 0円",
           "お預り金 (次回以降に充当) 2,999円",
       })
    EXPECT_TRUE(pages[1].contains(text)) << text << "\n" << pages[1].toStdString();
}

TEST_F(YearlyReceiptTest, CodesPickThePatientsAndAYearWithoutPaymentsIsRefused) {
  fillYear();
  YearlyReceiptRun run = ReadYearlyReceipts(*db_, yearly(QStringList{"002"}));
  ASSERT_EQ(run.receipts.size(), 1);
  EXPECT_EQ(run.receipts[0].patientId, 2);

  // A known code without a payment in the year and an unknown code both end in a problem text, but
  // only the unknown one is named in it.
  run = ReadYearlyReceipts(*db_, yearly(QStringList{"003"}));
  EXPECT_TRUE(run.receipts.isEmpty());
  EXPECT_TRUE(run.problem.contains("2026年中にご入金のある利用者はいません")) << run.problem.toStdString();

  run = ReadYearlyReceipts(*db_, yearly(QStringList{"999"}));
  EXPECT_TRUE(run.problem.contains("999")) << run.problem.toStdString();

  // With 2027 and no codes only 上田 is left, since the other payments date from 2025 and 2026. The
  // whole 4,000 counts, M1 being classed as medical.
  YearlyReceiptRequest next = yearly();
  next.year = 2027;
  run = ReadYearlyReceipts(*db_, next);
  ASSERT_EQ(run.receipts.size(), 1);
  EXPECT_EQ(run.receipts[0].patientId, 3);
  EXPECT_EQ(run.receipts[0].deductibleTotal, yen(4000));
}

// Paper writes an era's first year 元年, and the year of an era change is
// named by the era in force on its 31 December: 2019 is 令和元年分.  The
// month's statement of that year says 令和元年 too.
TEST_F(YearlyReceiptTest, TheYearOfAnEraChangeIsItsNewEraAndItsFirstYearGannen) {
  exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('M1', 'あおば訪問看護')");
  SaveProviderDeductionSettings(*db_,
                                {{.providerId = "M1", .serviceClass = ServiceClass::Medical}});
  addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎"), .familyKana = "あおき"});
  // The two bills and their payments lie on either side of 1 May 2019, when Heisei 31 became Reiwa
  // 1.
  yearlyBill(1, 1, "2019/04/01", "2019/03/01", 1, "M1", "1000");
  yearlyPay(1, 1, "2019/04/01", "2019/04/26", "1000");
  yearlyBill(2, 1, "2019/06/01", "2019/05/01", 1, "M1", "2000");
  yearlyPay(2, 1, "2019/06/01", "2019/06/27", "2000");
  // Balance rows are added for the month's statement below; the yearly receipts do without them,
  // as fillYear shows.
  addBalance(1, "2019/04/01", "0", "1000", "1000", "0");
  addBalance(1, "2019/06/01", "0", "2000", "2000", "0");

  // The document's first page as a PDF reads, holding each text and no 令和1年.
  const auto expectFirstPage = [&](const document::DrawDocument& draw,
                                   std::initializer_list<const char*> texts) {
    const QString target = dir_.filePath("page.pdf");
    ASSERT_TRUE(document::WritePdf(target, "t", draw).ok());
    // value(0) gives an empty string when the PDF has no page, so the text checks fail with a
    // message instead of an index running out of range.
    const QString page = YearlySqueezed(pdf_reader::PageTexts(target).value(0));
    for (const char* text : texts)
      EXPECT_TRUE(page.contains(text)) << text << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains("令和1年")) << page.toStdString();
  };

  const YearlyReceiptRun run = ReadYearlyReceipts(
      *db_, {.year = 2019, .issueDate = QDate(2020, 1, 15), .codes = std::nullopt});
  ASSERT_EQ(run.receipts.size(), 1) << run.problem.toStdString();
  // The year as a whole is called 令和元年分, yet each date keeps the era of its own day: the April
  // payment and its March service stay 平成31年.
  expectFirstPage(YearlyReceiptsDocument(run.receipts, office(), QDate(2020, 1, 15)),
                  {"令和元年分 (2019年1月1日から12月31日までのお支払い)", "発行日 令和2年1月15日",
                   "平成31年4月26日 1,000円 平成31年3月 あおば訪問看護",
                   "令和元年6月27日 2,000円 令和元年5月 あおば訪問看護"});

  // Kind Both puts the request for payment and the receipt into one document, so the wording of
  // each can be checked for 元年 in a single pass.
  const StatementRequest june{
      .month = QDate(2019, 6, 1), .issueDate = QDate(2019, 7, 5), .kind = StatementKind::Both};
  const StatementSelection selection = ReadAndSelectStatements(*db_, june);
  ASSERT_EQ(selection.statements.size(), 1) << selection.problem.toStdString();
  expectFirstPage(StatementsDocument(selection.statements, office(), june, {}),
                  {"発行日 令和元年7月5日", "令和元年6月分のご請求を下記のとおり申し上げます。",
                   "令和元年5月 あおば訪問看護 介護保険 利用者負担額 2,000円",
                   "ご入金額 (令和元年6月27日)", "但し 令和元年6月分 介護サービス利用料として"});
}
