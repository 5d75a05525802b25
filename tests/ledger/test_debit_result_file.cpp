// The reader of the bank's automatic-debit result file: what it takes from
// a well-formed file in both line-end styles, and each kind of file it
// refuses, with the line and the field its message names.
#include <gtest/gtest.h>

#include <QString>
#include <functional>

#include "core/bank_holidays.h"
#include "debit_file.h"
#include "ledger/debit_import/debit_result_file.h"
#include "qstring_printer.h"

using namespace debit_file;

namespace {

// With the header as record 1, these become records 2 to 4, followed by the trailer at 5 and the
// end record at 6. The amounts add up to 23,500 yen: 11,000 debited in two records and 12,500
// failed in one. The tests below rely on these figures.
const QList<Entry> kThreeEntries = {
    {Customer("12"), 8000, '0', "ﾔﾏﾀﾞ ﾀﾛｳ"},
    {Customer("345"), 12500, '1', "ｽｽﾞｷ ﾊﾅｺ"},
    {Customer("7"), 3000, '0', "ｻﾄｳ ｲﾁﾛｳ"},
};

}  // namespace

// The same entries are written in three styles and must read alike. The middle one only loses the
// two bytes of its final CR LF, so a missing last line end is accepted while one missing between
// records is not.
TEST(DebitResultFile, ReadsHeaderRecordsAndTrailerWithAndWithoutLineEnds) {
  const QByteArray withCrLf = File(kThreeEntries, true);
  const struct {
    const char* style;
    QByteArray bytes;
  } styles[] = {
      {"CR LF after every record", withCrLf},
      {"CR LF but none after the last record", withCrLf.chopped(2)},
      {"no line ends", File(kThreeEntries, false)},
  };
  for (const auto& style : styles) {
    SCOPED_TRACE(style.style);
    const DebitResultFile file = ReadDebitResultFile(style.bytes);
    EXPECT_EQ(file.header.kindCode, "91");
    EXPECT_EQ(file.header.consignorCode, "0001234567");
    EXPECT_EQ(file.header.consignorName, "ｶ)ﾎﾛﾈｱｶｲｺﾞｻｰﾋﾞｽ");
    // The header gives a month and a day but no year, which is why NearestDebitDate has to choose
    // one.
    EXPECT_EQ(file.header.debitMonth, 12);
    EXPECT_EQ(file.header.debitDay, 27);
    EXPECT_EQ(file.header.bankName, "ﾐﾂｲｽﾐﾄﾓ");
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(file.records.size(), 3);
    const DebitRecord& second = file.records[1];
    // Record numbers count from the start of the file, header included, so the second data record
    // is number 3.
    EXPECT_EQ(second.recordNumber, 3);
    EXPECT_EQ(second.bankNumber, "0005");
    EXPECT_EQ(second.branchName, "ｼﾝｼﾞｭｸ");
    EXPECT_EQ(second.accountNumber, "7654321");
    EXPECT_EQ(second.holderName, "ｽｽﾞｷ ﾊﾅｺ");
    EXPECT_EQ(second.amount, Money::fromYen(12500));
    // The customer number keeps its leading zeros and stays text. Matching it to a patient is a
    // separate step.
    EXPECT_EQ(second.customerNumber, "00000000000000000345");
    EXPECT_EQ(second.resultCode, QChar('1'));
    EXPECT_EQ(file.records[0].holderName, "ﾔﾏﾀﾞ ﾀﾛｳ");
    EXPECT_EQ(file.trailer.recordNumber, 5);
    EXPECT_EQ(file.trailer.totalAmount, Money::fromYen(23500));
    EXPECT_EQ(file.trailer.debitedCount, 2);
    EXPECT_EQ(file.trailer.failedAmount, Money::fromYen(12500));
  }
}

// Codes outside the table, digits or letters, are read, shown as unknown and
// counted with the rows that were not debited.
TEST(DebitResultFile, UnknownResultCodesAreReadAsNotDebited) {
  // E and 5 have no meaning in the table of codes. Both must land on the failed side, which gives
  // a failed count of 2 beside one debited record.
  const QList<Entry> entries = {{Customer("1"), 1000, '0'},
                                {Customer("2"), 2000, 'E'},
                                {Customer("3"), 4000, '5'}};
  const DebitResultFile file = ReadDebitResultFile(File(entries));
  ASSERT_EQ(file.records.size(), 3);
  EXPECT_EQ(file.records[1].resultCode, QChar('E'));
  EXPECT_EQ(file.trailer.failedCount, 2);

  // Only code 0 means that money was collected. An unknown code reads 不明 and is not debited, so it
  // cannot pass for a payment.
  const struct {
    char code;
    const char* text;
    bool debited;
  } codes[] = {{'0', "振替済", true},
               {'1', "資金不足", false},
               {'2', "取引なし", false},
               {'3', "預金者の都合による振替停止", false},
               {'4', "預金口座振替依頼書なし", false},
               {'8', "委託者の都合による振替停止", false},
               {'9', "その他", false},
               {'5', "不明", false},
               {'E', "不明", false}};
  for (const auto& c : codes) {
    EXPECT_EQ(DebitResultText(QChar(c.code)), QString::fromUtf8(c.text)) << c.code;
    EXPECT_EQ(IsDebited(QChar(c.code)), c.debited) << c.code;
  }
}

// Each case damages a good file in one way and states the line, the field and a part of the
// message. A case that fails for another reason than the intended one is therefore noticed.
TEST(DebitResultFile, RefusesBadInputNamingTheLineAndTheField) {
  const QList<QByteArray> good = Records(kThreeEntries);  // lines 1 to 6
  // Takes a line number counted from 1 and changes a copy, so no case affects the next.
  const auto with = [&](int line, const std::function<QByteArray(QByteArray)>& change) {
    QList<QByteArray> records = good;
    records[line - 1] = change(records[line - 1]);
    return Join(records);
  };
  const auto without = [&](int line) {
    QList<QByteArray> records = good;
    records.removeAt(line - 1);
    return Join(records);
  };
  // A trailer built from these four entries claims 4 records while the file holds 3.
  QList<Entry> oneMore = kThreeEntries;
  oneMore << Entry{Customer("9"), 100};
  // The signature of a PNG file followed by zero bytes. It contains a CR LF, and 300 is no
  // multiple of the 120-byte record, yet the message expected is about the very first byte, which
  // is no record division.
  QByteArray binary(300, '\0');
  binary.replace(0, 8, "\x89PNG\r\n\x1a\n");

  const struct {
    const char* what;
    QByteArray bytes;
    int line;
    const char* field;        // "" for the record as a whole
    const char* messagePart;  // in the message
  } cases[] = {
      {"empty file", QByteArray(), 0, "", "ファイルが空です"},
      {"binary file", binary, 1, "データ区分", "1行目"},
      {"a record one byte short",
       with(3, [](QByteArray r) { return r.chopped(1); }), 3, "", "長さが119バイト"},
      {"a record one byte long",
       Join(good, false).insert(240, ' '), 3, "データ区分", "データ区分ではありません"},
      {"the last record cut off", Join(good, false).chopped(20), 6, "", "長さが100バイト"},
      {"line ends of LF alone", Join(good).replace("\r\n", "\n"), 1, "", "CR LF"},
      {"line ends of CR alone", Join(good).replace("\r\n", "\r"), 1, "", "CR LF"},
      {"line ends missing after some records",
       Join(good.mid(0, 3)) + Join(good.mid(3), false), 4, "", "CR LF"},
      {"no line ends but one", Join(good.mid(0, 3), false) + "\r\n" + Join(good.mid(3), false), 3,
       "", "混じって"},
      {"another 種別コード (総合振込)",
       with(1, [](QByteArray r) { return Put(r, 2, "21"); }), 1, "種別コード", "91"},
      {"a debit date that is no date",
       with(1, [](QByteArray r) { return Put(r, 55, "1332"); }), 1, "引落日", "1332"},
      {"a debit date with a letter",
       with(1, [](QByteArray r) { return Put(r, 55, "12O7"); }), 1, "引落日", "数字ではありません"},
      {"data before the header", without(1), 1, "データ区分", "ヘッダー"},
      {"a second header", with(3, [](QByteArray) { return Header(); }), 3, "データ区分", "トレーラー"},
      {"an unknown record division", with(3, [](QByteArray r) { r[0] = 'X'; return r; }), 3,
       "データ区分", "「X」"},
      {"no trailer, the end record after the data", without(5), 5, "データ区分", "トレーラー"},
      {"no trailer and no end record", Join(good.mid(0, 4)), 5, "", "トレーラー・レコード（データ区分8）がありません"},
      {"no end record", without(6), 6, "", "エンド・レコード（データ区分9）がありません"},
      {"a record after the end record", Join(good + QList<QByteArray>{Data(kThreeEntries[0])}), 7,
       "データ区分", "エンド・レコードの後"},
      {"a trailer counting one record too many",
       with(5, [&](QByteArray) { return Trailer(oneMore); }), 5, "合計件数", "4件とありますが"},
      {"a trailer total one yen off",
       with(5, [](QByteArray r) { return Put(r, 8, Digits(23501, 12)); }), 5, "合計金額",
       "23,501円とありますが、データ・レコードの合計は23,500円"},
      {"a trailer's debited count off",
       with(5, [](QByteArray r) { return Put(r, 20, Digits(3, 6)); }), 5, "振替済件数", "3件"},
      {"a trailer's failed amount off",
       with(5, [](QByteArray r) { return Put(r, 44, Digits(0, 12)); }), 5, "振替不能金額", "0円"},
      {"a trailer count with a blank",
       with(5, [](QByteArray r) { return Put(r, 2, "     3"); }), 5, "合計件数", "数字ではありません"},
      {"a non-numeric amount",
       with(3, [](QByteArray r) { return Put(r, 81, "00001250O0"); }), 3, "引落金額",
       "数字ではありません（「00001250O0」）"},
      {"a blank amount", with(2, [](QByteArray r) { return Put(r, 81, "          "); }), 2,
       "引落金額", "数字ではありません"},
      {"a customer number with letters",
       with(4, [](QByteArray r) { return Put(r, 92, "0000000000000000A007"); }), 4, "顧客番号",
       "数字ではありません"},
      {"a blank customer number",
       with(4, [](QByteArray r) { return Put(r, 92, QByteArray(20, ' ')); }), 4, "顧客番号",
       "数字ではありません"},
      {"a blank result code", with(2, [](QByteArray r) { r[111] = ' '; return r; }), 2,
       "振替結果コード", "振替結果コードではありません"},
      {"a result code that is a sign", with(2, [](QByteArray r) { r[111] = '*'; return r; }), 2,
       "振替結果コード", "「*」"},
      {"a full-width name (two-byte Shift_JIS)",
       with(2, [](QByteArray r) { return Put(r, 51, Sjis("山田")); }), 2, "預金者名", "0x8E"},
      {"a control character in the bank name",
       with(3, [](QByteArray r) { r[10] = '\t'; return r; }), 3, "引落銀行名", "11桁目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reaching ADD_FAILURE means that the reader accepted the damaged file. An exception of
    // another type is not caught here and fails the test as well.
    try {
      ReadDebitResultFile(c.bytes);
      ADD_FAILURE() << "read without complaint";
    } catch (const DebitFileError& error) {
      EXPECT_EQ(error.record(), c.line) << error.message().toStdString();
      EXPECT_EQ(error.field(), QString::fromUtf8(c.field)) << error.message().toStdString();
      EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.messagePart)))
          << error.message().toStdString();
      // The empty file has no line to name, so its message is not expected to start with one.
      if (c.line > 0) {
        EXPECT_TRUE(error.message().startsWith(QString::number(c.line) + "行目"))
            << error.message().toStdString();
      }
    }
  }
}

// A header with no data records and zero totals is a month with nothing to
// collect, not an error.
TEST(DebitResultFile, ReadsAFileWithoutDataRecords) {
  // The trailer's count of 0 agrees with the absence of records, so the checks on totals pass as
  // they do for a full file.
  const DebitResultFile file = ReadDebitResultFile(File({}));
  EXPECT_TRUE(file.records.isEmpty());
  EXPECT_EQ(file.trailer.totalCount, 0);
}

// The year is chosen by distance in days. On 2008/1/5, 27 December is 9 days back in 2007 but 357
// days ahead in 2008, so 2007 wins. 6/30 is 177 days ahead against 189 back, so it falls in 2008.
// 7/6 is 183 days away on both sides, and the tie goes to the earlier date. For 2/29 on
// 2026/12/17, none of 2025, 2026 and 2027 is a leap year, so there is no date.
TEST(DebitResultFile, TheDebitDateTakesTheYearNearestToday) {
  const struct {
    int month, day;
    QDate today;
    QDate expected;  // invalid: none
  } cases[] = {
      {12, 27, QDate(2007, 12, 28), QDate(2007, 12, 27)},
      {12, 27, QDate(2008, 1, 5), QDate(2007, 12, 27)},   // read in the new year
      {1, 5, QDate(2007, 12, 28), QDate(2008, 1, 5)},     // a date just ahead
      {6, 30, QDate(2008, 1, 5), QDate(2008, 6, 30)},
      {7, 6, QDate(2008, 1, 5), QDate(2007, 7, 6)},
      {2, 29, QDate(2008, 1, 5), QDate(2008, 2, 29)},
      {2, 29, QDate(2026, 12, 17), QDate()},               // no leap year in reach
  };
  for (const auto& c : cases) {
    const std::optional<QDate> date = NearestDebitDate(c.month, c.day, c.today);
    // Turns a missing result into an invalid QDate, which is how the table marks that no date is
    // expected.
    EXPECT_EQ(date.value_or(QDate()), c.expected)
        << c.month << "/" << c.day << " on " << c.today.toString(Qt::ISODate).toStdString();
  }
}
