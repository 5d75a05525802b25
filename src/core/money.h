#pragma once
// Money: a signed amount in units of 1/10000 yen held in a 64-bit integer.
// Amounts never pass through a binary float on their way between the
// database, the screen and SQL text.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

#include "core/errors.h"

// A sum or difference of amounts outside what Money holds.
class MoneyOverflow : public InputError {
 public:
  MoneyOverflow() : InputError(QStringLiteral("金額が扱える範囲を超えます。")) {}
};

class Money {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;
  static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
  static constexpr Money fromYen(std::int64_t yen) { return Money(checkedMul(yen, kScale)); }
  // The Firebird driver hands NUMERIC(18,4) over as a double: round it back
  // to the nearest 1/10000.  Exact only while the amount fits a double's 53
  // bits (about ±900,000,000,000 in 1/10000 yen); read larger ones as text.
  // Throws MoneyOverflow for a value outside the range.
  static Money fromDouble(double value);
  // Plain decimal text as the database or SQL writes it: "-8450", "12.5".
  static std::optional<Money> fromPlainText(const QString& text);

  constexpr std::int64_t units() const { return units_; }
  constexpr bool isZero() const { return units_ == 0; }
  constexpr bool isWholeYen() const { return units_ % kScale == 0; }
  double toDouble() const { return static_cast<double>(units_) / kScale; }

  // Plain decimal notation for SQL and for cell texts: optional minus sign,
  // digits without grouping, a point and up to four decimals only when there
  // is a fraction.  "-8450", "12.5", "0".
  QString toPlainText() const;

  // Arithmetic that would leave the range throws MoneyOverflow rather than
  // wrap round to an amount of the other sign.
  friend constexpr Money operator+(Money a, Money b) { return Money(checkedAdd(a.units_, b.units_)); }
  friend constexpr Money operator-(Money a, Money b) { return Money(checkedSub(a.units_, b.units_)); }
  friend constexpr Money operator-(Money a) { return Money(checkedSub(0, a.units_)); }
  Money& operator+=(Money other) { return *this = *this + other; }
  Money& operator-=(Money other) { return *this = *this - other; }
  friend constexpr auto operator<=>(Money, Money) = default;

 private:
  constexpr explicit Money(std::int64_t units) : units_(units) {}
  static constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) throw MoneyOverflow();
    return result;
  }
  static constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) throw MoneyOverflow();
    return result;
  }
  static constexpr std::int64_t checkedMul(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) throw MoneyOverflow();
    return result;
  }
  std::int64_t units_ = 0;
};

// What a person typed into an amount cell, read leniently: an optional sign
// (half- or full-width), digits with or without grouping commas (full-width
// too), up to four decimals, "¥", "￥" and "円" ignored, a leading "△" or
// "▲" meaning minus.
struct TypedMoney {
  bool isNumber = false;  // the text as a whole is a number
  bool inRange = false;   // isNumber and -limit <= value <= limit
  Money value;            // valid when isNumber
};
TypedMoney ParseTypedMoney(const QString& text, Money limit);

// The largest amount a list cell holds, either sign.
inline constexpr Money kCellMoneyLimit = Money::fromYen(99'999'999);

// The number at the start of a text, as a lenient reader takes it: "12abc"
// gives 12, "-3.5x" gives -3.5, "" and "abc" give 0.  Leading blanks are
// skipped.  Digits past the fourth decimal are dropped.
Money LeadingNumber(const QString& text);

// A NUMERIC value as the database driver returns it, as money; NULL gives
// nothing.  The one place a field becomes money: a statement that reads an
// amount as CAST(x AS VARCHAR(32)) gets it exactly, whatever its size; a
// plain NUMERIC arrives through the driver's double and is rounded back.
std::optional<Money> MoneyFromField(const QVariant& value);

// The same with NULL (a sum over no rows) as 0.
inline Money MoneyFromFieldOrZero(const QVariant& value) {
  return MoneyFromField(value).value_or(Money());
}

// `expression` read as exact text: "CAST(expression AS VARCHAR(32))".  For
// every statement that reads an amount which can outgrow a double.
QString ExactMoneySql(const QString& expression);

// Money as the lists show it: Japanese digit grouping, minus sign, the
// fraction (rare) as stored: "12,345", "-1,000.5".
QString FormatMoneyForDisplay(Money value);
// The same followed by 円: "12,345円".
QString YenText(Money amount);
