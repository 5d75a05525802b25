// The journal export: each product's file byte for byte against lines
// written by hand from its layout, the entries' grouping and signs, the
// means of payment as stored by each writer, the totals against the 月次集計
// and the export log.

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "arrears_fixture.h"
#include "core/errors.h"
#include "ledger/arrears/monthly_summary.h"
#include "ledger/debit_import/debit_store.h"
#include "ledger/journal/journal.h"
#include "ledger/journal/journal_export.h"
#include "ledger/journal/journal_file.h"
#include "ledger/journal/journal_settings.h"
#include "ledger/payments/month_payment.h"

namespace {

// Each line is encoded on its own and ended with CRLF, the last one too, so an expected file has
// to finish with a line break. One list element is one line of the file: neighbouring literals
// with no comma between them join into a single line, which the long expectations below depend on.
QByteArray cp932(const QStringList& lines) {
  QStringEncoder encoder("windows-31j");
  QByteArray bytes;
  for (const QString& line : lines) bytes += QByteArray(encoder.encode(line)) + "\r\n";
  return bytes;
}

// Both ends are the first day of a month and both months belong to the period, so a single month
// is written with the same date twice.
const JournalPeriod kJournalDecember{QDate(2026, 12, 1), QDate(2026, 12, 1)};

// One patient's December: care and 自費 for November's services and a
// taxable その他, paid by each means on a day of its own.
JournalSource decemberSource() {
  JournalSource source;
  source.period = kJournalDecember;
  const QDate december(2026, 12, 1), november(2026, 11, 1);
  // The sales come to 16,445 yen and the payments below to 13,445, so 3,000 stays owed and a
  // mix-up of the two totals would show.
  source.billed = {{7, december, november, SaleKind::Care, Money::fromYen(12345)},
                   {7, december, november, SaleKind::SelfPay, Money::fromYen(3000)},
                   {7, december, november, SaleKind::Other, Money::fromYen(1100)}};
  // The payments stand out of date order on purpose (28th, 15th, 10th, 20th). The expected files
  // list them from the 10th to the 28th, so the builder has to sort them.
  source.paid = {{1, 7, december, QDate(2026, 12, 28), PaymentMeans::Debit, Money::fromYen(10000)},
                 {2, 7, december, QDate(2026, 12, 15), PaymentMeans::Transfer, Money::fromYen(2000)},
                 {3, 7, december, QDate(2026, 12, 10), PaymentMeans::Cash, Money::fromYen(1345)},
                 {4, 7, december, QDate(2026, 12, 20), PaymentMeans::Other, Money::fromYen(100)}};
  // The key 7 joins the bills and payments to the patient. "0012" is the number shown to people,
  // and sub-accounts are named from it and not from the key.
  source.patients.insert(7, {"0012", "山田　太郎"});
  return source;
}

// The defaults, with a 補助科目 holding a comma, one holding double quotes
// and a taxable その他.
JournalSettings decemberSettings(JournalProduct product) {
  JournalSettings settings = DefaultJournalSettings(product);
  // Index 0 of sales is care, 1 is 自費 and 2 is その他. A comma in a field forces quotes around it,
  // and a double quote inside is doubled as well, so 特別"室" is written as "特別""室""".
  settings.sales[1].subAccount = "食費,居住費";
  // The tax category is asked for by product because each one words it differently: 課税売上込10%,
  // 課税売上10% or 課税売上 10%.
  settings.sales[2] = {"雑収入", "特別\"室\"", TaxableSalesCategory(product)};
  return settings;
}

// The product goes in twice: through the settings it decides the wording of the tax categories,
// and as the last argument the layout of the columns. Both must name the same product, or the file
// would mix two formats.
QByteArray decemberFile(JournalProduct product) {
  return JournalFileBytes(BuildJournal(decemberSource(), decemberSettings(product)), product);
}

}  // namespace

TEST(JournalFile, YayoiHasNoHeaderAndWritesTheMonthAsOneTransferSlip) {
  // The end of a one-line entry, after the memo. The three sales lines end differently, with 3
  // where this has 0, so they spell their ending out.
  const QString tail = ",,,0,,,0,0,no";
  // The first field marks a line's place in its entry: 2110 opens the three sales lines, 2100
  // continues them and 2101 closes them, while each receipt stands alone as 2000. Sales carry the
  // last day of the service month, 2026/11/30, and receipts the day of payment. The tax in 1,100
  // yen at 10% included is 1100 × 10 / 110 = 100, and it appears on the sales side only.
  EXPECT_EQ(decemberFile(JournalProduct::Yayoi),
            cp932({"2110,,,2026/11/30,売掛金,,,対象外,12345,0,売上高,,,非課売上,12345,0,"
                   "令和8年11月分 介護保険利用者負担,,,3,,,0,0,no",
                   "2100,,,2026/11/30,売掛金,,,対象外,3000,0,売上高,\"食費,居住費\",,非課売上,3000,0,"
                   "令和8年11月分 自費,,,3,,,0,0,no",
                   "2101,,,2026/11/30,売掛金,,,対象外,1100,0,雑収入,\"特別\"\"室\"\"\",,"
                   "課税売上込10%,1100,100,令和8年11月分 その他,,,3,,,0,0,no",
                   "2000,,,2026/12/10,現金,,,対象外,1345,0,売掛金,,,対象外,1345,0,現金 12/10" + tail,
                   "2000,,,2026/12/15,普通預金,,,対象外,2000,0,売掛金,,,対象外,2000,0,振込 12/15" + tail,
                   "2000,,,2026/12/20,普通預金,,,対象外,100,0,売掛金,,,対象外,100,0,その他 12/20" + tail,
                   "2000,,,2026/12/28,普通預金,,,対象外,10000,0,売掛金,,,対象外,10000,0,"
                   "口座振替 12/28" + tail}));
}

TEST(JournalFile, FreeeNumbersEachEntryUnderItsHeader) {
  // Eight empty columns lie between the sub-account and the amount, from 取引先 to セグメント3. Each comma
  // here opens one of them, and the comma before the amount is added in side().
  const QString blanks = ",,,,,,,,";
  // Builds the 14 columns of one side, debit or credit, in the header's order. The code column
  // after the account stays empty. Quoted text has to be passed in already quoted, since nothing
  // is escaped here.
  auto side = [&](const QString& account, const QString& sub, const QString& amount,
                  const QString& tax, const QString& taxAmount) {
    return account + "," + "," + sub + blanks + "," + amount + "," + tax + "," + taxAmount;
  };
  // 32 columns: three for the entry, 14 for the debit side, 14 for the credit side and the memo.
  // side() must yield the same 14, or the expected lines no longer match the header.
  const QString header =
      "日付,伝票番号,決算整理仕訳,"
      "借方勘定科目,借方科目コード,借方補助科目,借方取引先,借方取引先コード,借方部門,借方品目,"
      "借方メモタグ,借方セグメント1,借方セグメント2,借方セグメント3,借方金額,借方税区分,借方税額,"
      "貸方勘定科目,貸方科目コード,貸方補助科目,貸方取引先,貸方取引先コード,貸方部門,貸方品目,"
      "貸方メモタグ,貸方セグメント1,貸方セグメント2,貸方セグメント3,貸方金額,貸方税区分,貸方税額,"
      "摘要";
  // The second column ties lines into one entry. The three sales lines share number 1, and the
  // four receipts, sorted by day, take 2 to 5. Tax-exempt sales read 非課売上 here, where the Money
  // Forward file has 非課税売上.
  EXPECT_EQ(decemberFile(JournalProduct::Freee),
            cp932({header,
                   "2026/11/30,1,," + side("売掛金", "", "12345", "対象外", "0") + "," +
                       side("売上高", "", "12345", "非課売上", "0") + ",令和8年11月分 介護保険利用者負担",
                   "2026/11/30,1,," + side("売掛金", "", "3000", "対象外", "0") + "," +
                       side("売上高", "\"食費,居住費\"", "3000", "非課売上", "0") + ",令和8年11月分 自費",
                   "2026/11/30,1,," + side("売掛金", "", "1100", "対象外", "0") + "," +
                       side("雑収入", "\"特別\"\"室\"\"\"", "1100", "課税売上10%", "100") +
                       ",令和8年11月分 その他",
                   "2026/12/10,2,," + side("現金", "", "1345", "対象外", "0") + "," +
                       side("売掛金", "", "1345", "対象外", "0") + ",現金 12/10",
                   "2026/12/15,3,," + side("普通預金", "", "2000", "対象外", "0") + "," +
                       side("売掛金", "", "2000", "対象外", "0") + ",振込 12/15",
                   "2026/12/20,4,," + side("普通預金", "", "100", "対象外", "0") + "," +
                       side("売掛金", "", "100", "対象外", "0") + ",その他 12/20",
                   "2026/12/28,5,," + side("普通預金", "", "10000", "対象外", "0") + "," +
                       side("売掛金", "", "10000", "対象外", "0") + ",口座振替 12/28"}));
}

TEST(JournalFile, MoneyForwardKeepsItsHeaderAndNumbersTransactions) {
  // 27 columns, with the transaction number before the date, the other way round from the freee
  // layout.
  const QString header =
      "取引No,取引日,借方勘定科目,借方補助科目,借方部門,借方取引先,借方税区分,借方インボイス,"
      "借方金額(円),借方税額,貸方勘定科目,貸方補助科目,貸方部門,貸方取引先,貸方税区分,"
      "貸方インボイス,貸方金額(円),貸方税額,摘要,仕訳メモ,タグ,MF仕訳タイプ,決算整理仕訳,作成日時,"
      "作成者,最終更新日時,最終更新者";
  // The eight columns after the memo, from 仕訳メモ to 最終更新者, are written empty but must be there to
  // fill the 27.
  const QString tail = ",,,,,,,,";
  // The numbering runs as in the freee file, 1 for all sales lines and 2 to 5 for the receipts.
  // The taxable category has a space before 10%, and the columns for the invoice (インボイス) stay
  // empty on both sides.
  EXPECT_EQ(decemberFile(JournalProduct::MoneyForward),
            cp932({header,
                   "1,2026/11/30,売掛金,,,,対象外,,12345,0,売上高,,,,非課税売上,,12345,0,"
                   "令和8年11月分 介護保険利用者負担" + tail,
                   "1,2026/11/30,売掛金,,,,対象外,,3000,0,売上高,\"食費,居住費\",,,非課税売上,,3000,0,"
                   "令和8年11月分 自費" + tail,
                   "1,2026/11/30,売掛金,,,,対象外,,1100,0,雑収入,\"特別\"\"室\"\"\",,,課税売上 10%,,"
                   "1100,100,令和8年11月分 その他" + tail,
                   "2,2026/12/10,現金,,,,対象外,,1345,0,売掛金,,,,対象外,,1345,0,現金 12/10" + tail,
                   "3,2026/12/15,普通預金,,,,対象外,,2000,0,売掛金,,,,対象外,,2000,0,振込 12/15" + tail,
                   "4,2026/12/20,普通預金,,,,対象外,,100,0,売掛金,,,,対象外,,100,0,その他 12/20" + tail,
                   "5,2026/12/28,普通預金,,,,対象外,,10000,0,売掛金,,,,対象外,,10000,0,"
                   "口座振替 12/28" + tail}));
}

TEST(JournalFile, RefusesWhatItCannotWriteExactly) {
  JournalSettings settings = decemberSettings(JournalProduct::Yayoi);
  // The snowman has no code in CP932. A replacement character would change an account name without
  // notice, so the write has to fail instead.
  settings.receivable = "売掛金☃";
  // Building succeeds with this account name, because only the encoding into bytes can meet the
  // character. That is why this call stands outside the try block.
  const Journal journal = BuildJournal(decemberSource(), settings);
  try {
    JournalFileBytes(journal, JournalProduct::Yayoi);
    FAIL() << "a character outside CP932 was written";
  } catch (const InputError& error) {
    // The message has to quote the character itself, so that the user can find it in the settings.
    EXPECT_TRUE(error.message().contains("「☃」")) << error.message().toStdString();
  }
  // A twentieth of a yen cannot be booked.
  JournalSource source = decemberSource();
  source.paid[0].amount = Money::fromUnits(5000);
  // The refusal comes from the builder this time, before there are bytes to write. The settings
  // still hold the snowman, but line building accepted it above, so the amount is what makes this
  // throw.
  EXPECT_THROW(BuildJournal(source, settings), InputError);
}

TEST(JournalFile, YayoiCutsTheMemoAt64HalfWidthCharacters) {
  // あ takes two bytes in CP932, so 32 of them fill the 64 exactly.
  EXPECT_EQ(CutToCp932Bytes(QString(40, QChar(u'あ')), 64), QString(32, QChar(u'あ')));
  // With a one-byte letter in front, 31 of あ reach 63 bytes and one more would need 65. The cut
  // falls back to 63 and never leaves half a character.
  EXPECT_EQ(CutToCp932Bytes("a" + QString(40, QChar(u'あ')), 64), "a" + QString(31, QChar(u'あ')));
  JournalSource source = decemberSource();
  source.patients[7].name = QString(30, QChar(u'山'));
  JournalSettings settings = decemberSettings(JournalProduct::Yayoi);
  // One entry per payment puts the patient's name into the memo, which is what makes it long
  // enough to be cut.
  settings.receiptsPerPayment = true;
  const QStringList lines = JournalFileLines(BuildJournal(source, settings), JournalProduct::Yayoi);
  // Column 16, counted from 0, is the memo. Splitting at commas works only because no field of
  // this line is quoted: the last line is the debit payment of the 28th, and its sub-accounts are
  // empty.
  const QString memo = lines.last().split(',')[16];
  QStringEncoder encoder("windows-31j");
  // A 25th 山 would bring the memo to 65 bytes, so the cut stops one byte short of the limit.
  EXPECT_EQ(QByteArray(encoder.encode(memo)).size(), 63);  // 15 bytes, then 24 of 山
  EXPECT_TRUE(memo.startsWith("口座振替 12/28 山山")) << memo.toStdString();
}

TEST(JournalEntries, PerPatientAndPerPaymentNameThePatientAndItsSubAccount) {
  JournalSource source = decemberSource();
  // A negative bill, as when a charge is taken back. Patient 8 has the lower number, 0003, so an
  // order by number and an order by id give different results here.
  source.billed << JournalBilled{8, QDate(2026, 12, 1), QDate(2026, 11, 1), SaleKind::Care,
                                 Money::fromYen(-500)};
  source.patients.insert(8, {"0003", "佐藤　花子"});
  // A negative payment is money handed back. It falls on the same day and by the same means as
  // patient 7's cash, which would join the two if payments were not kept apart.
  source.paid << JournalPaid{9, 8, QDate(2026, 12, 1), QDate(2026, 12, 10), PaymentMeans::Cash,
                             Money::fromYen(-200)};
  JournalSettings settings = DefaultJournalSettings();
  settings.salesPerPatient = true;
  settings.receiptsPerPayment = true;
  settings.patientSubAccounts = true;
  const Journal journal = BuildJournal(source, settings);
  // Two sales entries, one per patient, then five receipts, one per payment. This has to be an
  // ASSERT, because the indexes below would otherwise run past the end.
  ASSERT_EQ(journal.entries.size(), 7);
  // Patient 0003 first; its negative sale is booked from 売上高 back to 売掛金.
  const JournalLine refund = journal.entries[0].lines.value(0);
  EXPECT_EQ(refund.debit.account, "売上高");
  EXPECT_EQ(refund.credit.account, "売掛金");
  EXPECT_EQ(refund.credit.subAccount, "0003 佐藤　花子");
  // The amount stays positive. The minus sign is expressed by exchanging the debit and credit
  // accounts.
  EXPECT_EQ(refund.amount, Money::fromYen(500));
  EXPECT_EQ(refund.memo, "令和8年11月分 介護保険利用者負担 佐藤　花子");
  // Patient 0012's care, 自費 and その他 share the month and stay three lines of one entry.
  EXPECT_EQ(journal.entries[1].lines.size(), 3);
  EXPECT_EQ(journal.entries[1].lines[0].debit.subAccount, "0012 山田　太郎");
  // The cash paid back on 12/10 stands beside the cash received that day.
  const JournalLine paidBack = journal.entries[2].lines.value(0);
  EXPECT_EQ(paidBack.debit.account, "売掛金");
  EXPECT_EQ(paidBack.debit.subAccount, "0003 佐藤　花子");
  EXPECT_EQ(paidBack.credit.account, "現金");
  EXPECT_EQ(journal.entries[3].lines.value(0).memo, "現金 12/10 山田　太郎");
  // The totals are net although the booked amounts are positive: 16,445 - 500 = 15,945 for the
  // sales, and 13,445 - 200 = 13,245 for the receipts below.
  EXPECT_EQ(journal.salesTotal(), Money::fromYen(12345 + 3000 + 1100 - 500));
  EXPECT_EQ(journal.receipts, Money::fromYen(13445 - 200));
}

TEST(JournalEntries, ASaleIsDatedByTheServiceMonthOrTheBillingMonth) {
  JournalSource source = decemberSource();
  // An invalid QDate stands for a bill without a service month.
  source.billed[2].serviceMonth = QDate();  // no service month: the billing month's end
  JournalSettings settings = DefaultJournalSettings();
  Journal journal = BuildJournal(source, settings);
  EXPECT_EQ(journal.entries[0].date, QDate(2026, 11, 30));
  // The bill without a service month has left this entry: an entry has one date, so a different
  // date starts a new one.
  EXPECT_EQ(journal.entries[0].lines.size(), 2);
  EXPECT_EQ(journal.entries[1].date, QDate(2026, 12, 31));
  // The memo follows the same fallback as the date and names December, the billing month.
  EXPECT_EQ(journal.entries[1].lines.value(0).memo, "令和8年12月分 その他");
  // Dated by the billing month, the three bills fall on 12/31 alike, whether or not they have a
  // service month, and join into one entry again.
  settings.saleOnBillingMonth = true;
  journal = BuildJournal(source, settings);
  EXPECT_EQ(journal.entries[0].date, QDate(2026, 12, 31));
  EXPECT_EQ(journal.entries[0].lines.size(), 3);
}

TEST(JournalSettingsText, CategoriesFollowTheProduct) {
  EXPECT_EQ(DefaultJournalSettings(JournalProduct::MoneyForward).sale(SaleKind::Care).taxCategory,
            "非課税売上");
  // A category worded for one product is turned into another's wording, so settings kept for one
  // can be used to export for the other.
  EXPECT_EQ(CategoryForProduct("課税売上込10%", JournalProduct::MoneyForward), "課税売上 10%");
  EXPECT_EQ(CategoryForProduct("非課税売上", JournalProduct::Freee), "非課売上");
  // Text without another wording for the product comes back as it was given.
  EXPECT_EQ(CategoryForProduct("免税", JournalProduct::Freee), "免税");
  // The tax is contained in the amount and its fraction is dropped: 1099 × 10 / 110 = 99.9, which
  // becomes 99.
  EXPECT_EQ(TaxWithin("課税売上 10%", Money::fromYen(1099)), Money::fromYen(99));
  // An exempt category holds no tax even where the amount would divide evenly.
  EXPECT_EQ(TaxWithin("非課売上", Money::fromYen(1100)), Money());
}

// Runs against the fixture's database. Stored journal settings and logged exports are cleared
// before each test, since rows left over would change the defaults that are read and the earlier
// exports that are found.
class JournalLedgerTest : public ArrearsTest {
 protected:
  void SetUp() override {
    ArrearsTest::SetUp();
    exec("DELETE FROM HOSEIKYU_SETTING WHERE SETTING_NAME STARTING WITH 'journal/'");
    exec("DELETE FROM HOSEIKYU_JOURNAL_EXPORT");
  }

  // Gives the means the journal reads for the patient's first payment in that month. With no
  // payment it records a failure and returns Other, so the test fails even where Other would have
  // been expected.
  PaymentMeans meansOf(int patientId, const QDate& month) {
    JournalSettings settings = DefaultJournalSettings();
    const JournalSource source = ReadJournalSource(*db_, {month, month}, settings);
    for (const JournalPaid& paid : source.paid)
      if (paid.patientId == patientId) return paid.means;
    ADD_FAILURE() << "no payment of patient " << patientId;
    return PaymentMeans::Other;
  }
};

TEST_F(JournalLedgerTest, EachWriterStoresTheMeansOfItsPayment) {
  addArrearsPatient(1, "001", "加藤", "かとう");
  addArrearsPatient(2, "002", "佐藤", "さとう");
  const QDate november(2026, 11, 1);
  EnterTypedPayment(1, november, Money::fromYen(3000), QDate(2026, 11, 20), PaymentMeans::Transfer);
  EXPECT_EQ(meansOf(1, november), PaymentMeans::Transfer);
  // Typed again, the payment is cash: the row stored before took its means
  // with it, though the new row has the same id.
  EnterTypedPayment(1, november, Money::fromYen(3500), QDate(2026, 11, 21));
  EXPECT_EQ(meansOf(1, november), PaymentMeans::Cash);
  // The debit import stores its payment through its own writer, which takes no means from the
  // caller: the journal has to find 口座振替 by itself.
  RunWrite([&](Db& db) {
    DebitPaymentWriter writer(db, november, QDate(2026, 11, 27));
    writer.store({2, Money::fromYen(4000), false});
    writer.finish();
  });
  EXPECT_EQ(meansOf(2, november), PaymentMeans::Debit);
  // A writer that keeps no means, listing no columns, replaces patient 2's
  // payment under the same id: it reads by its remarks.
  const QString id = rows("SELECT NYUKIN_ID FROM NYUKIN WHERE PATIENT_ID=2")[0][0];
  exec("DELETE FROM NYUKIN WHERE NYUKIN_ID=" + id);
  // Without a column list the INSERT needs exactly one value per column of NYUKIN. A column added
  // to that table would make such writers fail, so the means cannot simply become one more column
  // there.
  exec("INSERT INTO NYUKIN VALUES (" + id + ", 2, '2026/11/01', '2026/11/28', NULL, 4000, '')");
  // The remarks are empty, so it reads as cash. The Debit stored earlier under this same id must
  // not be applied to the new row.
  EXPECT_EQ(meansOf(2, november), PaymentMeans::Cash);
  // The remark 口座振替 alone is enough to turn the reading into a debit.
  exec("UPDATE NYUKIN SET REMARKS='口座振替' WHERE NYUKIN_ID=" + id);
  EXPECT_EQ(meansOf(2, november), PaymentMeans::Debit);
}

TEST_F(JournalLedgerTest, SalesAndReceiptsTieOutToTheMonthlySummary) {
  fillArrearsFixture();
  // June to December with both ends counted is seven months. The 7 passed to the summary below has
  // to agree with this period, or the two sides would cover different months.
  const JournalPeriod period{QDate(2026, 6, 1), QDate(2026, 12, 1)};
  const QList<MonthFigures> months = ReadMonthlySummary(*db_, period.last, 7);
  MonthFigures sum;
  for (const MonthFigures& m : months) {
    sum.billedCare += m.billedCare;
    sum.billedSelfPay += m.billedSelfPay;
    sum.billedOther += m.billedOther;
    sum.billedTotal += m.billedTotal;
    sum.paid += m.paid;
  }
  // Grouping changes how many entries there are and how they are named, but must not change a
  // total, so both ways are held against the same sums.
  for (const bool perPatient : {false, true}) {
    JournalSettings settings = DefaultJournalSettings();
    settings.salesPerPatient = settings.receiptsPerPayment = settings.patientSubAccounts = perPatient;
    const Journal journal = BuildJournal(ReadJournalSource(*db_, period, settings), settings);
    EXPECT_EQ(journal.sales[0], sum.billedCare);
    EXPECT_EQ(journal.sales[1], sum.billedSelfPay);
    EXPECT_EQ(journal.sales[2], sum.billedOther);
    EXPECT_EQ(journal.receipts, sum.paid);
    // What the lines book comes to the same: 売掛金 up by the sales, down by
    // the receipts.
    Money sales, receipts;
    for (const JournalEntry& entry : journal.entries)
      for (const JournalLine& line : entry.lines) {
        // An entry's usual direction is 売掛金 on the debit side for a sale and on the credit side
        // for a receipt. Lines that run the other way are reversals.
        const bool intoReceivable = line.debit.account == settings.receivable;
        Money& total = entry.sale ? sales : receipts;
        // Adds a line in its usual direction and subtracts a reversed one. A negative sale of 500
        // is booked as 500 with 売掛金 on the credit side: intoReceivable is false, entry.sale is
        // true, so 500 is taken off. For a receipt, cash on the debit side gives false on both, so
        // it is added.
        total += (intoReceivable == entry.sale) ? line.amount : -line.amount;
      }
    EXPECT_EQ(sales, sum.billedTotal);
    EXPECT_EQ(receipts, sum.paid);
  }
}

TEST_F(JournalLedgerTest, EachExportIsLoggedAndNamedToTheNext) {
  fillArrearsFixture();
  JournalSettings settings = DefaultJournalSettings(JournalProduct::Freee);
  settings.sales[2].account = "雑収入";
  WriteJournalSettings(*db_, settings);
  EXPECT_EQ(ReadJournalSettings(*db_).sale(SaleKind::Other).account, "雑収入");
  EXPECT_EQ(ReadJournalSettings(*db_).product, JournalProduct::Freee);

  const JournalPeriod october{QDate(2026, 10, 1), QDate(2026, 10, 1)};
  EXPECT_TRUE(EarlierJournalExports(*db_, october).isEmpty());
  // The stored settings are for freee and the export asks for Money Forward. The product given
  // here wins, and the categories are reworded for it, as the next line checks.
  const PreparedJournal prepared = PrepareJournal(*db_, october, JournalProduct::MoneyForward);
  EXPECT_EQ(prepared.settings.sale(SaleKind::Care).taxCategory, "非課税売上");
  QTemporaryDir folder;
  const QString path = folder.filePath("journal.csv");
  const LoggedJournalExport logged = WriteJournalExport(path, prepared);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file holds exactly the bytes that were prepared. Nothing is built again between preparing
  // and writing, so what the user was shown is what is saved.
  EXPECT_EQ(file.readAll(), prepared.bytes);
  // The logged totals are those of October alone: 35,000 yen of sales and, below, 18,000 of
  // receipts.
  EXPECT_EQ(logged.sales, Money::fromYen(12000 + 4000 + 5000 + 9000 + 5000));
  EXPECT_EQ(logged.receipts, Money::fromYen(5000 + 8000 + 5000));

  // A period that overlaps October names that export.
  const QList<LoggedJournalExport> earlier =
      EarlierJournalExports(*db_, {QDate(2026, 9, 1), QDate(2026, 11, 1)});
  ASSERT_EQ(earlier.size(), 1);
  EXPECT_EQ(earlier[0].product, JournalProduct::MoneyForward);
  EXPECT_EQ(earlier[0].entryCount, prepared.journal.entries.size());
  const QString text = EarlierJournalExportText(earlier[0]);
  // The notice gives the period in the Japanese calendar, the time to the minute and the product,
  // so the user can tell which export already covers the month.
  EXPECT_TRUE(text.startsWith("令和8年10月分を " + earlier[0].exportedAt.toString("yyyy/MM/dd HH:mm") +
                              " にマネーフォワードの形式で書き出しています"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("journal.csv")) << text.toStdString();
  // November to December starts right after the exported month and shares none with it, so no
  // export is named.
  EXPECT_TRUE(EarlierJournalExports(*db_, {QDate(2026, 11, 1), QDate(2026, 12, 1)}).isEmpty());
  // A month without rows has nothing to export, and no file is written.
  EXPECT_THROW(PrepareJournal(*db_, {QDate(2025, 1, 1), QDate(2025, 1, 1)}), InputError);
}
