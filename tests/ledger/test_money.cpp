// Money: typed texts, plain decimal text, and amounts through the database.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QString>
#include <limits>
#include <vector>

#include "core/money.h"
#include "scratch_database.h"
#include "db/database.h"
#include "money_helpers.h"
#include "utf8_text.h"

namespace {

// Units of 1/10000 yen, for readable expectations.
constexpr std::int64_t yenUnits(std::int64_t whole) { return whole * Money::kScale; }

}  // namespace

TEST(Money, TypedTexts) {
  enum Kind { Number, OutOfRange, NotNumber };
  const struct {
    const char* text;
    Kind kind;
    std::int64_t units;
  } cases[] = {
      {"3000", Number, yenUnits(3000)},
      {"0", Number, 0},
      {"-8450", Number, yenUnits(-8450)},
      {"+12", Number, yenUnits(12)},
      {"1,234,567", Number, yenUnits(1234567)},
      {"12.5", Number, 125000},
      {"0.0001", Number, 1},
      {".5", Number, 5000},
      {"5.", Number, yenUnits(5)},
      {"  42  ", Number, yenUnits(42)},
      {"３０００", Number, yenUnits(3000)},        // full-width digits
      {"－１，２３４", Number, yenUnits(-1234)},  // full-width minus and comma
      {"＋５", Number, yenUnits(5)},
      {"１２．５", Number, 125000},
      {"\u2212" "7", Number, yenUnits(-7)},       // minus sign U+2212
      {"¥1,500", Number, yenUnits(1500)},
      {"￥1500", Number, yenUnits(1500)},
      {"\\1500", Number, yenUnits(1500)},        // the yen key on Japanese keyboards
      {"1500円", Number, yenUnits(1500)},
      {"¥1,500円", Number, yenUnits(1500)},
      {"-¥300", Number, yenUnits(-300)},
      {"¥-300", Number, yenUnits(-300)},
      {"△500", Number, yenUnits(-500)},
      {"▲1,000", Number, yenUnits(-1000)},
      {"△ 500円", Number, yenUnits(-500)},
      {"99999999", Number, yenUnits(99999999)},
      {"-99,999,999", Number, yenUnits(-99999999)},
      {"100000000", OutOfRange, yenUnits(100000000)},
      {"-100,000,000", OutOfRange, yenUnits(-100000000)},
      {"99999999.0001", OutOfRange, yenUnits(99999999) + 1},
      {"", NotNumber, 0},
      {"   ", NotNumber, 0},
      {"abc", NotNumber, 0},
      {"12abc", NotNumber, 0},
      {"--5", NotNumber, 0},
      {"+-5", NotNumber, 0},
      {"△-5", NotNumber, 0},
      {"-", NotNumber, 0},
      {".", NotNumber, 0},
      {"1,2,3", NotNumber, 0},     // commas only in groups of three
      {"1,23", NotNumber, 0},
      {"1234,567", NotNumber, 0},
      {",123", NotNumber, 0},
      {"1,", NotNumber, 0},
      {"1 000", NotNumber, 0},
      {"1.23456", NotNumber, 0},   // more than four decimals
      {"1.500000", Number, 15000},  // ...unless they are zeros
      {"1.2.3", NotNumber, 0},
      {"1¥2", NotNumber, 0},       // currency signs only around the number
      {"1円2", NotNumber, 0},
      {"円", NotNumber, 0},
      {"¥", NotNumber, 0},
      {"1e3", NotNumber, 0},
      {"123456789012345", OutOfRange, yenUnits(123456789012345)},  // money, not a cell's
      {"922337203685477.5808", NotNumber, 0},  // past what money holds
      {"1234567890123456", NotNumber, 0},
  };
  for (const auto& c : cases) {
    const TypedMoney typed = ParseTypedMoney(u(c.text), kCellMoneyLimit);
    EXPECT_EQ(typed.isNumber, c.kind != NotNumber) << c.text;
    EXPECT_EQ(typed.inRange, c.kind == Number) << c.text;
    if (c.kind != NotNumber) EXPECT_EQ(typed.value.units(), c.units) << c.text;
  }
}

TEST(Money, PlainText) {
  EXPECT_EQ(Money::fromYen(-8450).toPlainText(), "-8450");
  EXPECT_EQ(Money::fromUnits(125000).toPlainText(), "12.5");
  EXPECT_EQ(Money().toPlainText(), "0");
  EXPECT_EQ(Money::fromUnits(-2900).toPlainText(), "-0.29");
  EXPECT_EQ(Money::fromUnits(1).toPlainText(), "0.0001");
  EXPECT_EQ(Money::fromUnits(999999999999).toPlainText(), "99999999.9999");
  EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::min()).toPlainText(),
            "-922337203685477.5808");

  EXPECT_EQ(Money::fromPlainText("-8450"), Money::fromYen(-8450));
  EXPECT_EQ(Money::fromPlainText("12.5"), Money::fromUnits(125000));
  EXPECT_EQ(Money::fromPlainText("2007-12-01"), std::nullopt);
  EXPECT_EQ(Money::fromPlainText(""), std::nullopt);
  EXPECT_EQ(Money::fromPlainText("1,000"), std::nullopt);
  // Driver texts made from a double round to the nearest 1/10000.
  EXPECT_EQ(Money::fromPlainText("-0.29000000000000004"), Money::fromUnits(-2900));
  EXPECT_EQ(Money::fromPlainText("-0.28999999999999998"), Money::fromUnits(-2900));
  EXPECT_EQ(Money::fromDouble(-0.29), Money::fromUnits(-2900));
  EXPECT_EQ(Money::fromDouble(99999999.9999), Money::fromUnits(999999999999));
  for (std::int64_t units : {0LL, 1LL, -1LL, 125000LL, -84500000LL, 999999999999LL, -12345678LL})
    EXPECT_EQ(Money::fromPlainText(Money::fromUnits(units).toPlainText()), Money::fromUnits(units));
  // The column's ends, as the database writes them, and one past them.
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(Money::fromPlainText("922337203685477.5807"), Money::fromUnits(kMax));
  EXPECT_EQ(Money::fromPlainText("-922337203685477.5808"), Money::fromUnits(kMin));
  EXPECT_EQ(Money::fromPlainText("922337203685477.5808"), std::nullopt);
  EXPECT_EQ(Money::fromPlainText("-922337203685477.5809"), std::nullopt);
  EXPECT_EQ(Money::fromPlainText("1922337203685477"), std::nullopt);
}

TEST(Money, LeadingNumber) {
  EXPECT_EQ(LeadingNumber("12abc"), Money::fromYen(12));
  EXPECT_EQ(LeadingNumber(""), Money());
  EXPECT_EQ(LeadingNumber("-3.5x"), Money::fromUnits(-35000));
  EXPECT_EQ(LeadingNumber("abc"), Money());
  EXPECT_EQ(LeadingNumber("  7 days"), Money::fromYen(7));
  EXPECT_EQ(LeadingNumber("1,000"), Money::fromYen(1));
  EXPECT_EQ(LeadingNumber("1.23456"), Money::fromUnits(12345));  // fifth decimal dropped
  EXPECT_EQ(LeadingNumber("-"), Money());
}

// Plain decimal SQL text into NUMERIC(18,4) on the real server, back through
// the driver's double and MoneyFromField, and through a text cast.
TEST(Money, SqlTextRoundTripsThroughTheDatabase) {
  ScratchDatabase scratch(ScratchDatabase::Tables::None);
  auto db = scratch.open();
  db->exec("CREATE TABLE money_probe (id INTEGER NOT NULL, amount NUMERIC(18,4))");
  const std::vector<Money> amounts = {
      Money(),
      Money::fromUnits(-2900),            // -0.29
      Money::fromUnits(999999999999),     // 99999999.9999
      Money::fromUnits(-999999999999),
      Money::fromYen(-1),
      Money::fromYen(99999999),
      Money::fromYen(-99999999),
      Money::fromUnits(125000),           // 12.5
      Money::fromUnits(1),
      Money::fromUnits(-1),
      Money::fromUnits(12345678),         // 1234.5678
      Money::fromYen(-8450),
  };
  for (std::size_t i = 0; i < amounts.size(); ++i)
    db->exec(QString("INSERT INTO money_probe (id, amount) VALUES (%1,%2)")
                 .arg(i)
                 .arg(amounts[i].toPlainText()));
  db->exec("INSERT INTO money_probe (id, amount) VALUES (-1, NULL)");

  QSqlQuery q =
      db->query("SELECT id, amount, CAST(amount AS VARCHAR(40)) FROM money_probe ORDER BY id");
  std::size_t rows = 0;
  while (q.next()) {
    const int id = q.value(0).toInt();
    if (id < 0) {
      EXPECT_EQ(MoneyFromField(q.value(1)), std::nullopt);
      continue;
    }
    const Money expected = amounts.at(static_cast<std::size_t>(id));
    EXPECT_EQ(MoneyFromField(q.value(1)), expected) << expected.toPlainText().toStdString();
    EXPECT_EQ(Money::fromPlainText(q.value(2).toString()), expected)
        << q.value(2).toString().toStdString();
    ++rows;
  }
  CheckQuery(q);
  EXPECT_EQ(rows, amounts.size());

  // Sums come back the same way; an empty sum is NULL.
  QSqlQuery sum = db->query("SELECT SUM(amount) FROM money_probe WHERE id IN (1, 4, 7)");
  ASSERT_TRUE(sum.next());
  EXPECT_EQ(MoneyFromField(sum.value(0)), Money::fromUnits(-2900 - 10000 + 125000));
  QSqlQuery none = db->query("SELECT SUM(amount) FROM money_probe WHERE id > 1000");
  ASSERT_TRUE(none.next());
  EXPECT_EQ(MoneyFromField(none.value(0)), std::nullopt);
}

// Amounts past what a double holds exactly, and the column's two ends, come
// back unchanged when the statement reads them as text; the driver's double
// cannot carry them.
TEST(Money, LargeAmountsAndTheColumnsEndsRoundTripExactlyAsText) {
  ScratchDatabase scratch(ScratchDatabase::Tables::None);
  auto db = scratch.open();
  db->exec("CREATE TABLE money_probe (id INTEGER NOT NULL, amount NUMERIC(18,4))");
  const std::vector<QString> amounts = {
      "987654321098.7654",  "-987654321098.7654", "922337203685477.5807",
      "-922337203685477.5808", "900719925474.0993", "0.0001",
  };
  for (std::size_t i = 0; i < amounts.size(); ++i)
    db->exec(QString("INSERT INTO money_probe (id, amount) VALUES (%1,%2)").arg(i).arg(amounts[i]));

  QSqlQuery q = db->query("SELECT id, " + ExactMoneySql("amount") + " FROM money_probe ORDER BY id");
  std::size_t rows = 0;
  while (q.next()) {
    const QString& expected = amounts.at(static_cast<std::size_t>(q.value(0).toInt()));
    const std::optional<Money> read = MoneyFromField(q.value(1));
    ASSERT_TRUE(read.has_value()) << expected.toStdString();
    EXPECT_EQ(read->toPlainText(), expected);
    ++rows;
  }
  CheckQuery(q);
  EXPECT_EQ(rows, amounts.size());

  // A sum across rows that no double holds, read the same way.
  QSqlQuery sum = db->query("SELECT " + ExactMoneySql("SUM(amount)") +
                            " FROM money_probe WHERE id IN (0, 4, 5)");
  ASSERT_TRUE(sum.next());
  EXPECT_EQ(MoneyFromField(sum.value(0)), Money::fromPlainText("1888374246572.8648"));
}

// Texts at and past the ends of the range: read exactly up to the ends,
// refused past them, never wrapped round to the other sign.
TEST(Money, TextsAtAndPastTheEndsOfTheRange) {
  const auto largest = Money::fromUnits(std::numeric_limits<std::int64_t>::max());
  const auto smallest = Money::fromUnits(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Money::fromPlainText("922337203685477.5807"), largest);
  EXPECT_EQ(Money::fromPlainText("-922337203685477.5808"), smallest);
  EXPECT_EQ(Money::fromPlainText("922337203685477.5808"), std::nullopt);
  EXPECT_EQ(Money::fromPlainText("-922337203685477.5809"), std::nullopt);
  EXPECT_EQ(Money::fromPlainText("1922337203685477"), std::nullopt);
  EXPECT_EQ(Money::fromPlainText("987654321098.7654")->units(), 9876543210987654LL);

  // Typed amounts keep their cell's range check; a number past Money's range
  // is no number at all.
  const TypedMoney big = ParseTypedMoney("987,654,321,098", kCellMoneyLimit);
  EXPECT_TRUE(big.isNumber);
  EXPECT_FALSE(big.inRange);
  EXPECT_FALSE(ParseTypedMoney("922337203685477.5808", largest).isNumber);
  EXPECT_TRUE(ParseTypedMoney("99,999,999", kCellMoneyLimit).inRange);
  EXPECT_FALSE(ParseTypedMoney("100,000,000", kCellMoneyLimit).inRange);
}

// Sums and differences past the range throw instead of wrapping round.
TEST(Money, ArithmeticPastTheRangeThrows) {
  const auto largest = Money::fromUnits(std::numeric_limits<std::int64_t>::max());
  const auto smallest = Money::fromUnits(std::numeric_limits<std::int64_t>::min());
  const Money one = Money::fromUnits(1);
  EXPECT_THROW(largest + one, MoneyOverflow);
  EXPECT_THROW(smallest - one, MoneyOverflow);
  EXPECT_THROW(-smallest, MoneyOverflow);
  EXPECT_THROW(Money::fromYen(std::numeric_limits<std::int64_t>::max() / 1000), MoneyOverflow);
  Money sum = largest;
  EXPECT_THROW(sum += one, MoneyOverflow);
  EXPECT_EQ(sum, largest);
  EXPECT_THROW(Money::fromDouble(1e16), MoneyOverflow);
  EXPECT_EQ(largest - one + one, largest);
  EXPECT_EQ(smallest + one - one, smallest);
}
