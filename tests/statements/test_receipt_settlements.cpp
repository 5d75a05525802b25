// Receipts that say what each payment paid for, read back from the PDF: the
// months settled with their kinds, the credit left, the 但し書き after them.

#include <QTemporaryDir>

#include "document/statements_document.h"
#include "ledger/medical_deduction/deduction_settings.h"
#include "pdf_reader.h"
#include "statements_fixture.h"

namespace {

// Joins spaces and tabs but keeps line breaks, so an expected text with blanks in it has to stand
// on one line of the page.
QString ReceiptSqueezed(const QString& text) {
  QString squeezed = text;
  squeezed.replace(QRegularExpression("[ \\t]+"), " ");
  return squeezed;
}

// The tests put bills and payments straight into the ledger tables and let the settlement be
// worked out when the statements are read. No balance rows are added except by fillMonth().
class ReceiptSettlementTest : public StatementsTest {
 protected:
  // Unlike the fixture's bill(), the billing month can be chosen. It is stored as the service
  // month too, since '%3' stands twice in the statement, and the provider is always P1.
  void billIn(int id, int patientId, const QString& billingMonth, int type, const QString& amount) {
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%3',%4,'P1',%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(billingMonth)
             .arg(type)
             .arg(amount));
  }
  // The billing month the payment is entered under and the day it was paid are separate: the first
  // is always the 1st of a month, the second is what the receipt prints.
  void payIn(int id, int patientId, const QString& billingMonth, const QString& day,
             const QString& amount) {
    exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                 "kingaku,remarks) VALUES (%1,%2,'%3','%4',NULL,%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(billingMonth, day, amount));
  }

  // The receipt pages of December 2026, one per patient who paid.
  QStringList decemberReceipts() {
    // The fixture's request is for November, so the month is moved on; its issue date of 5
    // December stays, even for payments made later that month.
    StatementRequest req = request(StatementKind::Receipt);
    req.month = QDate(2026, 12, 1);
    const StatementSelection selection = ReadAndSelectStatements(*db_, req);
    EXPECT_TRUE(selection.problem.isEmpty()) << selection.problem.toStdString();
    const QString target = dir_.filePath("receipts.pdf");
    const document::Outcome outcome = document::WritePdf(
        target, "t", StatementsDocument(selection.statements, office(), req, {}));
    EXPECT_TRUE(outcome.ok()) << outcome.message.toStdString();
    QStringList pages = pdf_reader::PageTexts(target);
    for (QString& page : pages) page = ReceiptSqueezed(page);
    return pages;
  }

  QTemporaryDir dir_;
};

// What a statement says, line by line, for comparing two reads of it.
QStringList StatementText(const Statement& s) {
  // Amounts and dates are written out as plain text, so a failed comparison shows which line
  // differs.
  QStringList text{s.patientCode + " " + s.familyName + s.firstName,
                   "balance " + s.previousBalance.toPlainText() + " paid " + s.paid.toPlainText() +
                       " on " + s.paidOn.toString(Qt::ISODate),
                   "plan " + s.planOffice + (s.receiptSettledWelfare ? " welfare" : "") +
                       " unset " + s.unsetProviders.join(',')};
  for (const StatementLine& l : s.lines)
    text << QString("line %1 %2 %3 %4").arg(l.serviceMonth.toString(Qt::ISODate), l.providerName)
                .arg(l.claimType)
                .arg(l.amount.toPlainText());
  // receiptDeductible runs parallel to receiptPayments, one amount for each payment at the same
  // index. value(i) gives a default amount if that list is shorter, where [i] would be out of
  // range.
  for (int i = 0; i < s.receiptPayments.size(); ++i) {
    const PaymentSettlement& p = s.receiptPayments[i];
    text << QString("payment #%1 %2 %3 left %4 counts %5")
                .arg(p.paymentId)
                .arg(p.paidOn.toString(Qt::ISODate), p.amount.toPlainText(),
                     p.creditLeft.toPlainText(), s.receiptDeductible.value(i).toPlainText());
    for (const SettledDebt& d : p.settled) {
      text << QString("  debt %1 %2 %3")
                  .arg(int(d.kind))
                  .arg(d.billingMonth.toString(Qt::ISODate), d.amount.toPlainText());
      for (const SettledRow& r : d.rows)
        text << QString("    row %1 %2").arg(r.billedRowId).arg(r.amount.toPlainText());
    }
  }
  return text;
}

}  // namespace

// One patient's statement reads only that patient's rows and says of the
// patient what the month's run for every patient says.
TEST_F(ReceiptSettlementTest, OnePatientsStatementIsTheWholeRunsOfThatPatient) {
  fillMonth();
  // Patient 1 also owes from October and pays part of it late; patient 3
  // has a refund row.
  billIn(21, 1, "2026/10/01", 1, "2500");
  // The ids from 21 on keep clear of those fillMonth() has already used for its bills and
  // payments.
  payIn(22, 1, "2026/11/01", "2026/11/02", "1000");
  billIn(23, 3, "2026/11/01", 100, "-300");
  // With P1 as Welfare and a care plan from October, the comparison also covers the plan office
  // and the deductible amounts.
  SaveProviderDeductionSettings(*db_, {{.providerId = "P1", .serviceClass = ServiceClass::Welfare}});
  SaveCarePlanSettings(*db_, {{.patientId = 1, .planOffice = "ほのか居宅介護支援",
                               .medicalFrom = QDate(2026, 10, 1)}});
  const QDate month(2026, 11, 1);
  const QList<Statement> all = ReadStatements(*db_, month);
  // All five patients are read, also 井上, who gets no page: leaving out patients without a page is
  // not done by ReadStatements().
  ASSERT_EQ(all.size(), 5);
  for (const Statement& whole : all) {
    SCOPED_TRACE(whole.patientCode.toStdString());
    const QList<Statement> one = ReadStatements(*db_, month, QList<std::int32_t>{whole.patientId});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(StatementText(one[0]), StatementText(whole));
  }
  // Two reads without payments would compare equal as well; this makes sure that the first patient
  // had some to compare.
  EXPECT_FALSE(all[0].receiptPayments.isEmpty());
}

// The office's case: 15,260 owed from October and November, December billed
// 19,240, one payment of 34,500 settles all three months.
TEST_F(ReceiptSettlementTest, APaymentNamesEveryMonthItSettled) {
  addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎")});
  // 7,000 + 6,260 + 2,000 make the 15,260 owed, and 17,240 + 2,000 the 19,240 of December:
  // together exactly the 34,500 paid, so no credit is left.
  billIn(1, 1, "2026/10/01", 1, "7000");
  billIn(2, 1, "2026/11/01", 1, "6260");
  billIn(3, 1, "2026/11/01", 2, "2000");
  billIn(4, 1, "2026/12/01", 1, "17240");
  billIn(5, 1, "2026/12/01", 100, "2000");
  payIn(1, 1, "2026/12/01", "2026/12/20", "34500");
  const QStringList pages = decemberReceipts();
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  // The four amounts after a month are care, self-pay, by hand and their total. In the 但し line the
  // era year is given once and not repeated for later months of the same year.
  for (const char* text : {
           "領収金額 34,500円",
           "但し 令和8年10月分・11月分・12月分 介護サービス利用料として",
           "令和8年12月20日 34,500円 令和8年10月分 7,000円 0円 0円 7,000円",
           "令和8年11月分 6,260円 2,000円 0円 8,260円",
           "令和8年12月分 17,240円 0円 2,000円 19,240円",
       })
    EXPECT_TRUE(page.contains(text)) << text << "\n" << page.toStdString();
  EXPECT_FALSE(page.contains("お預り金")) << page.toStdString();
}

// Two payments in the month: the first settles part of November (care
// first), the second the rest and December, and leaves a credit said as such.
TEST_F(ReceiptSettlementTest, PartialPaymentsAndACreditLeft) {
  addPatient({.id = 2, .familyName = "井上", .firstName = QString("花子")});
  // The self-pay row has the lower id, so care being settled first cannot come from the order of
  // the rows.
  billIn(11, 2, "2026/11/01", 2, "3000");
  billIn(12, 2, "2026/11/01", 1, "5000");
  billIn(13, 2, "2026/12/01", 1, "4000");
  // The 6,000 pays the 5,000 of care and 1,000 of the 3,000 self-pay. The 9,000 then pays the
  // other 2,000 and December's 4,000, which leaves 3,000 as credit.
  payIn(11, 2, "2026/12/01", "2026/12/03", "6000");
  payIn(12, 2, "2026/12/01", "2026/12/18", "9000");
  const QStringList pages = decemberReceipts();
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  for (const char* text : {
           "領収金額 15,000円",
           "但し 令和8年11月分・12月分 介護サービス利用料及びお預り金として",
           "令和8年12月3日 6,000円 令和8年11月分 5,000円 1,000円 0円 6,000円",
           "令和8年12月18日 9,000円 令和8年11月分 0円 2,000円 0円 2,000円",
           "令和8年12月分 4,000円 0円 0円 4,000円",
           "お預り金 (次回以降に充当) 3,000円",
       })
    EXPECT_TRUE(page.contains(text)) << text << "\n" << page.toStdString();
}

TEST_F(ReceiptSettlementTest, ThePurposeFollowsWhatWasSettled) {
  // The purpose text names months and not amounts, so the amounts given here do not show in it.
  auto bill = [](int y, int m, std::int64_t amount) {
    SettledDebt d;
    d.kind = DebtKind::Bill;
    d.billingMonth = QDate(y, m, 1);
    d.amount = Money::fromYen(amount);
    return d;
  };
  // An opening balance has no billing month; its kind alone gives the words 繰越残高分.
  SettledDebt opening;
  opening.kind = DebtKind::Opening;
  opening.amount = Money::fromYen(100);
  struct Case {
    const char* what;
    QList<SettledDebt> settled;
    std::int64_t credit;
    const char* expected;
  };
  // When the months cross into a new year the era year is written again, as 令和9年 for 2027. With
  // nothing settled there is no month to name, and only the credit is left as the purpose.
  const Case cases[] = {
      {"one month", {bill(2026, 11, 10)}, 0, "但し 令和8年11月分 介護サービス利用料として"},
      {"months across the year's end", {bill(2026, 12, 10), bill(2027, 1, 5)}, 0,
       "但し 令和8年12月分・令和9年1月分 介護サービス利用料として"},
      {"the opening balance first", {opening, bill(2026, 10, 5)}, 0,
       "但し 繰越残高分・令和8年10月分 介護サービス利用料として"},
      {"only a credit", {}, 500, "但し 介護サービス利用料のお預り金として"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaymentSettlement p;
    p.settled = c.settled;
    p.creditLeft = Money::fromYen(c.credit);
    EXPECT_EQ(ReceiptPurposeText({p}), QString::fromUtf8(c.expected));
  }
}

// 収入印紙: a box on a receipt printed on paper, by a company, for 50,000 yen
// or more; a PDF sent electronically never has one.
TEST_F(ReceiptSettlementTest, AStampBoxOnlyOnPaperFromACompanyFromFiftyThousandYen) {
  // The kana put 青木 before 井上, so that the first page is the one of 50,000 yen and the second the
  // one a single yen below the limit.
  addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎"), .familyKana = "あおき"});
  addPatient({.id = 2, .familyName = "井上", .firstName = QString("花子"), .familyKana = "いのうえ"});
  billIn(1, 1, "2026/12/01", 1, "50000");
  payIn(1, 1, "2026/12/01", "2026/12/20", "50000");
  billIn(2, 2, "2026/12/01", 1, "49999");
  payIn(2, 2, "2026/12/01", "2026/12/20", "49999");
  struct Case {
    const char* what;
    const char* stampDuty;
    bool onPaper;
    bool boxOn50000, boxOn49999;
  };
  const Case cases[] = {
      {"a company, printed", "company", true, true, false},
      {"a company, a PDF sent", "company", false, false, false},
      {"an exempt body, printed", "", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfficeInfo issuer = office();
    issuer.stampDuty = c.stampDuty;
    StatementRequest req = request(StatementKind::Receipt);
    req.month = QDate(2026, 12, 1);
    // Every case is written to a PDF file so that it can be read back; whether the receipt counts
    // as printed is told by this flag alone.
    req.onPaper = c.onPaper;
    const StatementSelection selection = ReadAndSelectStatements(*db_, req);
    const QString target = dir_.filePath("stamp.pdf");
    ASSERT_TRUE(document::WritePdf(target, "t", StatementsDocument(selection.statements, issuer, req, {}))
                    .ok());
    const QStringList pages = pdf_reader::PageTexts(target);
    // Stops the test here if a page is missing, as both are read by index below.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].contains("収入印紙"), c.boxOn50000) << pages[0].toStdString();
    EXPECT_EQ(pages[1].contains("収入印紙"), c.boxOn49999) << pages[1].toStdString();
  }
}

// The receipt shows what of each payment counts for 医療費控除 and, when a
// 福祉系 row was settled, the care-plan office.
TEST_F(ReceiptSettlementTest, EachPaymentShowsWhatCountsForTheDeduction) {
  SaveProviderDeductionSettings(*db_, {{.providerId = "P1", .serviceClass = ServiceClass::Welfare}});
  addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎")});
  SaveCarePlanSettings(*db_, {{.patientId = 1, .planOffice = "ほのか居宅介護支援",
                               .medicalFrom = QDate(2026, 12, 1)}});
  // November's service is before the plan's 医療系 months, December's in them.
  exec("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,provider_id,"
       "kingaku,remarks) VALUES (1,1,'2026/12/01','2026/11/01',1,'P1',4000,'')");
  // Written out instead of using billIn(), which would set the service month to the billing month:
  // here both rows are billed in December and differ only in service month and amount.
  exec("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,provider_id,"
       "kingaku,remarks) VALUES (2,1,'2026/12/01','2026/12/01',1,'P1',6000,'')");
  payIn(1, 1, "2026/12/01", "2026/12/20", "10000");
  const QStringList pages = decemberReceipts();
  ASSERT_EQ(pages.size(), 1);
  // The last amount is the part that counts: of the 10,000 paid, only the 6,000 for December's
  // service, because November's 4,000 lies before medicalFrom. The month shown is the billing
  // month, so both rows stand together under December.
  EXPECT_TRUE(pages[0].contains("令和8年12月20日 10,000円 令和8年12月分 10,000円 0円 0円 10,000円 6,000円"))
      << pages[0].toStdString();
  EXPECT_TRUE(pages[0].contains("居宅介護支援事業者 ほのか居宅介護支援")) << pages[0].toStdString();
}
