// Reading the bank's transfer files as hand-built bytes say: 01 and 03 with
// and without line ends, era dates, 01's reversals, 03's records that are
// no transfer; the files refused whole, each naming its line and field; a
// bank's CSV in CP932 and UTF-8 through a column mapping; the payer names
// as the matching compares them.

#include <gtest/gtest.h>

#include "core/bank_kana.h"
#include "ledger/transfers/transfer_csv.h"
#include "ledger/transfers/transfer_file.h"
#include "qstring_printer.h"
#include "transfer_file.h"

using namespace transfer_file;

namespace {

// The fourth entry repeats the second's inquiry number, payer and amount as a reversal, so two
// transfers are left. Notice01's trailer still counts three deposits of 25700 yen and one reversal
// of 12000.
const QList<Line> kNoticeLines = {
    {"000001", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"},
    {"000002", "081211", 12000, "ｽｽﾞｷ ｲﾁﾛｳ"},
    {"000003", "081212", 5000, "ﾀﾅｶ ﾊﾅｺ"},
    {"000002", "081213", 12000, "ｽｽﾞｷ ｲﾁﾛｳ", '1'},  // takes back line 3
};

// Two entries are incoming transfers, but the trailer counts three incoming records, 8700 + 30000
// + 5000 = 43700 yen, because the cash is money in as well.
const QList<Line> kStatementLines = {
    {"00000001", "081210", 8700, "1234567890 ﾔﾏﾀﾞ ﾀﾛｳ"},
    {"00000002", "081210", 30000, "", '0', '1', "10"},          // cash: no transfer
    {"00000003", "081211", 4400, "ﾃﾞﾝｷﾀﾞｲ", '0', '2', "14"},   // a debit out
    {"00000004", "081212", 5000, "ﾀﾅｶ ﾊﾅｺ"},
};

}  // namespace

// The parameter goes to Join as lineEnds, so each test reads the same records once with CR LF and
// once back to back.
class TransferFileLineEnds : public ::testing::TestWithParam<bool> {};

TEST_P(TransferFileLineEnds, NoticeGivesTheAccountPeriodAndTransfersNotReversed) {
  const TransferFile file = ReadTransferFile(Notice01(kNoticeLines, GetParam()));
  EXPECT_EQ(file.kind, TransferFileKind::Notice01);
  EXPECT_EQ(file.account.bankCode, "0005");
  EXPECT_EQ(file.account.bankName, "ﾐﾂﾋﾞｼ");
  EXPECT_EQ(file.account.branchCode, "123");
  EXPECT_EQ(file.account.accountNumber, "1234567");
  EXPECT_EQ(file.account.accountName, "ｶ)ｹｱｻ-ﾋﾞｽ");
  EXPECT_EQ(file.from, QDate(2026, 12, 1));
  EXPECT_EQ(file.to, QDate(2026, 12, 31));
  ASSERT_EQ(file.transfers.size(), 2);
  EXPECT_EQ(file.transfers[0].line, 2);
  EXPECT_EQ(file.transfers[0].inquiryNumber, "000001");
  EXPECT_EQ(file.transfers[0].date, QDate(2026, 12, 10));
  EXPECT_EQ(file.transfers[0].amount, Money::fromYen(8700));
  EXPECT_EQ(file.transfers[0].payerName, "ﾔﾏﾀﾞ ﾀﾛｳ");
  EXPECT_EQ(file.transfers[1].line, 4);
  EXPECT_EQ(file.transfers[1].payerName, "ﾀﾅｶ ﾊﾅｺ");
}

TEST_P(TransferFileLineEnds, StatementGivesOnlyIncomingTransfers) {
  const TransferFile file = ReadTransferFile(Statement03(kStatementLines, GetParam()));
  EXPECT_EQ(file.kind, TransferFileKind::Statement03);
  // Written as 0001234567 in the 03 header; the reader drops the leading zeros.
  EXPECT_EQ(file.account.accountNumber, "1234567");
  ASSERT_EQ(file.transfers.size(), 2);
  EXPECT_EQ(file.transfers[0].inquiryNumber, "00000001");
  // The payer code in front stays in the name as read; PayerNameKey leaves it out when names are
  // compared.
  EXPECT_EQ(file.transfers[0].payerName, "1234567890 ﾔﾏﾀﾞ ﾀﾛｳ");
  EXPECT_EQ(file.transfers[1].line, 5);
  EXPECT_EQ(file.transfers[1].amount, Money::fromYen(5000));
  EXPECT_EQ(file.transfers[1].date, QDate(2026, 12, 12));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCrLf, TransferFileLineEnds, ::testing::Bool());

TEST(TransferFileDates, EraYearsAreReiwaUnlessOnlyHeiseiGivesADay) {
  // A fixed day, so the results do not depend on when the test runs. Reiwa is tried first: 08 is
  // 2018 + 8 = 2026. Reiwa 31 would be 2049, long after this day, so 31 is read as Heisei, 1988 +
  // 31 = 2019. Month 13 gives no date in either era.
  const QDate today(2026, 12, 18);
  EXPECT_EQ(EraYymmdd("081210", today), QDate(2026, 12, 10));
  EXPECT_EQ(EraYymmdd("010501", today), QDate(2019, 5, 1));
  EXPECT_EQ(EraYymmdd("310430", today), QDate(2019, 4, 30));   // 平成31年
  EXPECT_EQ(EraYymmdd("300315", today), QDate(2018, 3, 15));   // 平成30年
  EXPECT_EQ(EraYymmdd("010430", today), QDate(1989, 4, 30));   // 令和1年4月 is no day
  EXPECT_FALSE(EraYymmdd("081332", today).isValid());
}

// A file that must be refused, with the line and field the error has to name and a piece of text
// its message has to contain.
struct Refusal {
  const char* what;
  QByteArray bytes;
  int line;
  const char* field;  // empty: the record as a whole
  const char* says;
};

class TransferFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(TransferFileRefusal, NamesTheLineAndTheField) {
  const Refusal& r = GetParam();
  try {
    ReadTransferFile(r.bytes);
    // Reached only when the reader accepted the file. An exception of another type is not caught
    // below and fails the test through gtest.
    FAIL() << r.what << " was read";
  } catch (const TransferFileError& error) {
    EXPECT_EQ(error.line(), r.line) << r.what;
    EXPECT_EQ(error.field(), QString(r.field)) << r.what;
    EXPECT_TRUE(error.message().contains(QString(r.says))) << r.what << ": " << error.message().toStdString();
  }
}

QByteArray ebcdic() {
  QByteArray bytes = Notice01(kNoticeLines);
  // 0xF1 is the digit 1 in EBCDIC. Only the record type is changed, yet the error is expected to
  // name コード区分.
  bytes[0] = static_cast<char>(0xF1);
  return bytes;
}

QByteArray codeDivisionOne() {
  QList<QByteArray> records{Header("03", "081201", "081231", '1')};
  QByteArray trailer = Blank();
  Put(trailer, 1, 1, "8");
  return Join(records << trailer << End(), true);
}

QByteArray shortRecord() {
  QByteArray bytes = Notice01(kNoticeLines);
  // Records take 202 bytes with their CR LF, so this removes the byte at offset 150 of the second
  // record and leaves 199 before its line end.
  bytes.remove(202 + 150, 1);  // line 2 one byte short
  return bytes;
}

// Month 13 in both date fields, in a file that is otherwise well formed.
QByteArray badDate() {
  return Notice01({{"000001", "081310", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}});
}

INSTANTIATE_TEST_SUITE_P(
    Files, TransferFileRefusal,
    ::testing::Values(
        Refusal{"EBCDIC", ebcdic(), 1, "コード区分", "EBCDIC"},
        Refusal{"コード区分 1", codeDivisionOne(), 1, "コード区分", "EBCDIC"},
        Refusal{"01 count", Notice01(kNoticeLines, true, {1, 0}), 6, "件数", "3件です"},
        Refusal{"01 total", Notice01(kNoticeLines, false, {0, 100}), 6, "合計金額", "25,700円"},
        Refusal{"03 count", Statement03(kStatementLines, true, {-1, 0}), 6, "入金件数", "3件です"},
        Refusal{"03 total", Statement03(kStatementLines, false, {0, 1}), 6, "入金額合計", "43,700円"},
        Refusal{"short record", shortRecord(), 2, "", "長さが"},
        Refusal{"date", badDate(), 2, "勘定日", "和暦の年月日"},
        Refusal{"03 as 91", QByteArray(200, '1'), 1, "種別コード", "01"}),
    [](const auto& info) { return std::to_string(info.index); });

namespace {

// The rows cover a quoted amount with a thousands comma, a withdrawal with its deposit cell empty,
// and an era date. 振込 and ﾌﾘｺﾐ before the payer must not end up in the name.
const char kCsv[] =
    "日付,摘要,お預入れ,お引出し,残高\r\n"
    "2026/12/10,振込 ﾔﾏﾀﾞ ﾀﾛｳ,\"8,700\",,108700\r\n"
    "2026/12/11,カード,,\"3,000\",105700\r\n"
    "令和8年12月12日,ﾌﾘｺﾐ ﾀﾅｶ ﾊﾅｺ,5000,,110700\r\n";

// For a layout with deposits and withdrawals in separate columns, counted from 0. The account
// number has leading zeros on purpose: the file read through this mapping must report 1234567.
TransferCsvMapping pairMapping(const QString& layout) {
  TransferCsvMapping m;
  m.layoutKey = layout;
  m.bankCode = "0005";
  m.accountNumber = "0001234567";
  m.dateColumn = 0;
  m.payerColumn = 1;
  m.depositColumn = 2;
  m.withdrawalColumn = 3;
  return m;
}

}  // namespace

TEST(TransferCsv, ACp932FileIsReadThroughItsMappingTakingTheDepositsOnly) {
  const QByteArray bytes = Cp932(kCsv);
  const QList<QStringList> rows = CsvRows(DecodeCsvText(bytes));
  EXPECT_EQ(CsvLayoutKey(rows), "日付,摘要,お預入れ,お引出し,残高");
  const TransferFile file = ReadTransferCsv(bytes, pairMapping(CsvLayoutKey(rows)));
  EXPECT_EQ(file.kind, TransferFileKind::Csv);
  EXPECT_EQ(file.account.accountNumber, "1234567");
  ASSERT_EQ(file.transfers.size(), 2);
  EXPECT_EQ(file.transfers[0].line, 2);
  EXPECT_EQ(file.transfers[0].date, QDate(2026, 12, 10));
  EXPECT_EQ(file.transfers[0].amount, Money::fromYen(8700));
  EXPECT_EQ(file.transfers[0].payerName, "ﾔﾏﾀﾞ ﾀﾛｳ");
  EXPECT_EQ(file.transfers[1].line, 4);
  EXPECT_EQ(file.transfers[1].payerName, "ﾀﾅｶ ﾊﾅｺ");
  // A CSV has no header record with a period, so the first and last dates of its rows stand for
  // it.
  EXPECT_EQ(file.from, QDate(2026, 12, 10));
  EXPECT_EQ(file.to, QDate(2026, 12, 12));
}

TEST(TransferCsv, AUtf8FileWithOneSignedColumnTakesTheAmountsAboveZero) {
  // The first three bytes are the UTF-8 byte order mark, which must not become part of the first
  // cell. The lines end in LF alone here.
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF") +
                           QString("取引日,入出金,内容\n2026-12-10,-3000,ﾃﾞﾝｷ\n2026-12-11,4400,ﾔﾏﾀﾞ ﾀﾛｳ\n").toUtf8();
  TransferCsvMapping m;
  m.bankCode = "0005";
  m.accountNumber = "1234567";
  m.dateColumn = 0;
  m.signedColumn = 1;
  m.payerColumn = 2;
  const TransferFile file = ReadTransferCsv(bytes, m);
  ASSERT_EQ(file.transfers.size(), 1);
  EXPECT_EQ(file.transfers[0].amount, Money::fromYen(4400));
  EXPECT_EQ(file.transfers[0].line, 3);
}

TEST(TransferCsv, AnAmountItCannotReadRefusesTheFileNamingLineAndColumn) {
  const QByteArray bytes = Cp932("日付,摘要,お預入れ,お引出し,残高\r\n2026/12/10,ﾔﾏﾀﾞ,8千,,0\r\n");
  try {
    ReadTransferCsv(bytes, pairMapping({}));
    FAIL();
  } catch (const TransferFileError& error) {
    EXPECT_EQ(error.line(), 2);
    // The message counts columns from 1, so depositColumn 2 is reported as 3列目.
    EXPECT_EQ(error.field(), "3列目");
  }
}

struct KeyCase {
  const char* bank;
  const char* typed;
};

class PayerNameKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PayerNameKeys, BankSpellingAndTypedKanaCompareEqual) {
  EXPECT_EQ(PayerNameKey(GetParam().bank), PayerNameKey(GetParam().typed));
  // Without this, two names that both reduce to an empty key would pass as equal.
  EXPECT_FALSE(PayerNameKey(GetParam().bank).isEmpty());
}

// Together the pairs fix what the key must ignore: spaces, hiragana against katakana, half width
// against full width, small against large kana, a corporate abbreviation at the start, the end or
// in between, and a ten-digit payer code in front.
INSTANTIATE_TEST_SUITE_P(
    Spellings, PayerNameKeys,
    ::testing::Values(KeyCase{"ﾔﾏﾀﾞ ﾀﾛｳ", "やまだ たろう"},          // exact, voiced mark joined
                      KeyCase{"ｷﾖｳｺ", "きょうこ"},                   // small kana written large
                      KeyCase{"ｶ)ﾔﾏﾀﾞｼﾖｳｼﾞ", "ヤマダショウジ"},       // 株式会社 at the start
                      KeyCase{"ﾔﾏﾀﾞｼﾖｳｼﾞ(ｶ", "ﾔﾏﾀﾞ ｼﾖｳｼﾞ"},          // at the end
                      KeyCase{"ﾔﾏﾀﾞ(ﾕ)ｼﾖｳﾃﾝ", "ヤマダショウテン"},     // 有限会社 between
                      KeyCase{"ﾌｸ)ｱｵｿﾞﾗｶｲ", "あおぞらかい"},
                      KeyCase{"0012345678 ｽｽﾞｷ ﾊﾅｺ", "すずき　はなこ"}));  // payer code in front

TEST(PayerNameKeysDiffer, AVoicedMarkMakesAnotherName) {
  EXPECT_NE(PayerNameKey("ｶﾄｳ"), PayerNameKey("ｶﾞﾄｳ"));
  EXPECT_EQ(PayerNameOfKana("やまだ", "たろう"), "ﾔﾏﾀﾞ ﾀﾛｳ");
  // 30 + 1 + 30 = 61 characters are cut to 48, the width of the payer field in both layouts: 50 to
  // 97 in 01 and 82 to 129 in 03.
  EXPECT_EQ(PayerNameOfKana(QString(30, QChar(0x3042)), QString(30, QChar(0x3044))).size(), 48);
}
