// The month's statements as a PDF, read back with pdftotext: a page per
// patient with something billed or paid, the right amounts and dates, the
// three kinds, the credit case, the font embedded.

#include <QRegularExpression>
#include <QTemporaryDir>

#include "pdf_reader.h"
#include "document/statements_document.h"
#include "statements_fixture.h"

namespace {

// pdftotext -layout keeps columns apart with runs of blanks; one blank
// between words is enough to compare.
QString Squeezed(const QString& text) {
  QString squeezed = text;
  squeezed.replace(QRegularExpression("[ \\t]+"), " ");
  return squeezed;
}

}  // namespace

class StatementPdfTest : public StatementsTest {
 protected:
  // Writes the selection and returns the pages' texts.
  QStringList writeAndRead(const StatementSelection& selection, const StatementRequest& req) {
    const QString target = dir_.filePath("statements.pdf");
    const document::Outcome outcome = document::WritePdf(
        target, "t", StatementsDocument(selection.statements, office(), req, {}));
    EXPECT_TRUE(outcome.ok()) << outcome.message.toStdString();
    QStringList pages = pdf_reader::PageTexts(target);
    for (QString& page : pages) page = Squeezed(page);
    return pages;
  }

  QTemporaryDir dir_;
};

TEST_F(StatementPdfTest, EveryPatientWithBilledOrPaidAmountsGetsHisOwnPage) {
  fillMonth();
  const StatementRequest req = request();
  const StatementSelection selection = ReadAndSelectStatements(*db_, req);
  ASSERT_TRUE(selection.problem.isEmpty()) << selection.problem.toStdString();
  EXPECT_EQ(selection.skipped, 1);  // 井上: nothing in November
  const QStringList pages = writeAndRead(selection, req);
  ASSERT_EQ(pages.size(), 4);

  // Each page names one patient and only that one.
  const QStringList names = {"青木 一郎 様", "上田 次郎 様", "江藤 三郎 様", "大野 四郎 様"};
  for (int i = 0; i < pages.size(); ++i) {
    for (int j = 0; j < names.size(); ++j)
      EXPECT_EQ(pages[i].contains(names[j]), i == j) << i << " " << j << pages[i].toStdString();
    EXPECT_FALSE(pages[i].contains("井上"));
    EXPECT_TRUE(pages[i].contains("請求書兼領収書"));
    EXPECT_TRUE(pages[i].contains("発行日 令和8年12月5日"));
    EXPECT_TRUE(pages[i].contains("登録番号 T1234567890123"));
    EXPECT_TRUE(pages[i].contains("令和8年11月分"));
  }

  // 青木: the rows with their service month, provider and kind, the sums,
  // the payment with its date, and the receipt.
  const QString& aoki = pages[0];
  struct Expect {
    const char* text;
  };
  for (const char* text : {
           "利用者コード 001",
           "令和8年10月 ひまわり訪問介護 介護保険 利用者負担額 12,340円",
           "令和8年10月 さくらデイサービス 自費 5,000円",
           "令和8年11月 ひまわり訪問介護 その他 (おむつ代) 1,200円",
           "今月ご請求額 合計 18,540円",
           "ご請求金額 18,540円",
           "3,000円 18,540円 3,000円 18,540円",  // 前月繰越, 請求, 入金, 差引
           "ご入金額 (令和8年11月27日)",
           "領収金額 3,000円",
           "但し 令和8年11月分 介護サービス利用料として",
           "ご入金日 令和8年11月27日",
           // What the payment settled: November's bill, care first.
           "令和8年11月27日 3,000円 令和8年11月分 3,000円 0円 0円 3,000円",
           "ほのか銀行 本店 普通 1234567",
       })
    EXPECT_TRUE(aoki.contains(text)) << text << "\n" << aoki.toStdString();

  // 江藤: a payment and nothing billed still gets a statement and a receipt.
  EXPECT_TRUE(pages[2].contains("今月のご請求はありません"));
  EXPECT_TRUE(pages[2].contains("領収金額 8,000円"));
  EXPECT_TRUE(pages[2].contains("ご入金日 令和8年11月10日"));

  // 大野: the column's ends print in full; the provider that is gone shows
  // its id and the run says so.
  EXPECT_TRUE(pages[3].contains("GONE 介護保険 利用者負担額 99,999,999円")) << pages[3].toStdString();
  EXPECT_TRUE(pages[3].contains("-99,999,999円 99,999,999円 0円 0円")) << pages[3].toStdString();
  EXPECT_TRUE(pages[3].contains("令和8年11月分のご入金はありません"));
  ASSERT_EQ(selection.notes.size(), 2);
  EXPECT_TRUE(selection.notes[0].contains("GONE"));
  // The receipts met providers without a 医療費控除 class.
  EXPECT_TRUE(selection.notes[1].contains("医療費控除の区分が未設定")) << selection.notes[1].toStdString();
  EXPECT_TRUE(selection.notes[1].contains("P1")) << selection.notes[1].toStdString();
}

TEST_F(StatementPdfTest, ACreditIsCarriedToNextMonthNeverShownAsANegativeAmountDue) {
  fillMonth();
  StatementRequest req = request(StatementKind::Invoice);
  req.patientIds = QList<std::int32_t>{3};
  const QStringList pages = writeAndRead(ReadAndSelectStatements(*db_, req), req);
  ASSERT_EQ(pages.size(), 1);
  const QString& ueda = pages[0];
  EXPECT_TRUE(ueda.contains("ご請求金額 0円")) << ueda.toStdString();
  EXPECT_TRUE(ueda.contains("0円 1,000円 5,000円 0円")) << ueda.toStdString();
  EXPECT_TRUE(ueda.contains("お預かり金 4,000円")) << ueda.toStdString();
  EXPECT_TRUE(ueda.contains("翌月に繰り越し")) << ueda.toStdString();
  EXPECT_FALSE(ueda.contains("-4,000")) << ueda.toStdString();
}

TEST_F(StatementPdfTest, TheKindDecidesWhichPartsArePrintedAndWhoGetsAPage) {
  fillMonth();
  struct Case {
    StatementKind kind;
    int pages;
    int skipped;
    const char* title;
    bool statementPart;
    bool receiptPart;
  };
  const Case cases[] = {
      {StatementKind::Both, 4, 1, "請求書兼領収書", true, true},
      {StatementKind::Invoice, 4, 1, "請求書", true, false},
      // Receipts go to the patients who paid: 青木, 上田, 江藤.
      {StatementKind::Receipt, 3, 2, "領収書", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const StatementRequest req = request(c.kind);
    const StatementSelection selection = ReadAndSelectStatements(*db_, req);
    EXPECT_EQ(selection.skipped, c.skipped);
    const QStringList pages = writeAndRead(selection, req);
    ASSERT_EQ(pages.size(), c.pages);
    for (const QString& page : pages) {
      EXPECT_TRUE(page.contains(c.title));
      EXPECT_EQ(page.contains("今月ご請求額"), c.statementPart) << page.toStdString();
      EXPECT_EQ(page.contains("領収金額") || page.contains("ご入金はありません"), c.receiptPart);
      EXPECT_EQ(page.contains("きりとり線"), c.statementPart && c.receiptPart);
    }
  }
}

TEST_F(StatementPdfTest, WhatCannotBeIssuedIsRefusedBeforeAnyFileIsMade) {
  fillMonth();
  addPatient({.id = 6, .code = QString("0600"), .familyName = "", .firstName = QString(""),
              .familyKana = "ん", .firstKana = ""});
  bill(9, 6, "2026/10/01", 1, "P1", "500");

  StatementSelection selection = ReadAndSelectStatements(*db_, request());
  EXPECT_TRUE(selection.problem.contains("氏名が登録されていない")) << selection.problem.toStdString();
  EXPECT_TRUE(selection.problem.contains("0600"));

  // The same month without that patient can be issued.
  StatementRequest others = request();
  others.patientIds = QList<std::int32_t>{1, 3};
  EXPECT_TRUE(ReadAndSelectStatements(*db_, others).problem.isEmpty());

  // A month with no ledger rows.
  StatementRequest empty = request();
  empty.month = QDate(2027, 1, 1);
  selection = ReadAndSelectStatements(*db_, empty);
  EXPECT_TRUE(selection.statements.isEmpty());
  EXPECT_TRUE(selection.problem.contains("令和9年1月分")) << selection.problem.toStdString();

  // A malformed registration number in the settings.
  OfficeInfo bad = office();
  bad.registrationNumber = "T12345";
  EXPECT_TRUE(PrintingProblem(bad).contains("登録番号")) << PrintingProblem(bad).toStdString();
  EXPECT_TRUE(PrintingProblem(office()).isEmpty());
}

TEST_F(StatementPdfTest, AmountsAreExactBeyondWhatADoubleHolds) {
  // Sums over a patient are read as text: 0.0001 steps survive.
  addPatient({.id = 1});
  bill(1, 1, "2026/10/01", 1, "P1", "12345.6789");
  bill(2, 1, "2026/10/01", 2, "P1", "0.0001");
  addBalance(1, kMonth, "900719925474.0993", "12345.679", "0", "900719937819.7783");
  const QList<Statement> all = ReadStatements(*db_, QDate(2026, 11, 1));
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].billed(), *Money::fromPlainText("12345.679"));
  EXPECT_EQ(all[0].previousBalance, *Money::fromPlainText("900719925474.0993"));
  EXPECT_EQ(YenText(all[0].balance()), "900,719,937,819.7783円");
}

TEST(OfficeInfo, RegistrationNumbersAreTakenHalfWidthAndOthersRefused) {
  struct Case {
    const char* typed;
    std::optional<QString> stored;
  };
  const Case cases[] = {
      {"T1234567890123", QString("T1234567890123")},
      {"Ｔ１２３４５６７８９０１２３", QString("T1234567890123")},
      {" t1234-5678-90123 ", QString("T1234567890123")},
      {"", QString("")},
      {"1234567890123", std::nullopt},
      {"T123456789012", std::nullopt},
      {"T12345678901234", std::nullopt},
      {"T12345678901２X", std::nullopt},
      {"登録番号T1234567890123", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalizeRegistrationNumber(QString::fromUtf8(c.typed)), c.stored) << c.typed;
}
