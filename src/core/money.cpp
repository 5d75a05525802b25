#include "core/money.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// NUMERIC(18,4) and Money both end at ±922,337,203,685,477.5807 (the
// negative end one unit further): 15 whole digits.
constexpr int kMaxWholeDigits = 15;
// The magnitude of the most negative amount.
constexpr std::uint64_t kLargestMagnitude =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;

enum class Grouping { None, Commas };             // "12,345,678" allowed or not
enum class ExtraDecimals { Drop, Round, Reject };  // digits past the fourth

// Reads "digits[.digits]" (or ".digits") from `text` at `pos` as the
// magnitude in 1/10000 yen.  With
// Grouping::Commas the whole part may be grouped by commas in threes
// ("1,234,567"); a comma that does not fit that stops the number.  Returns
// false when no digit was read, the magnitude passes what Money holds, or
// (Reject) a decimal past the fourth is not zero.
bool readDecimal(const QString& text, int& pos, Grouping grouping, ExtraDecimals extra,
                 std::uint64_t& units) {
  auto isAsciiDigit = [&](int i) {
    return i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9';
  };
  std::uint64_t whole = 0;
  int wholeDigits = 0;
  int groupDigits = 0;   // digits since the last comma (or the start)
  bool grouped = false;  // a comma was read
  while (pos < text.size()) {
    if (isAsciiDigit(pos)) {
      if (++wholeDigits > kMaxWholeDigits) return false;
      whole = whole * 10 + (text[pos].unicode() - '0');
      ++groupDigits;
      ++pos;
    } else if (grouping == Grouping::Commas && text[pos] == ',' && wholeDigits > 0 &&
               (grouped ? groupDigits == 3 : groupDigits <= 3) && isAsciiDigit(pos + 1) &&
               isAsciiDigit(pos + 2) && isAsciiDigit(pos + 3) && !isAsciiDigit(pos + 4)) {
      grouped = true;
      groupDigits = 0;
      ++pos;
    } else {
      break;
    }
  }
  std::uint64_t fraction = 0;
  int fractionDigits = 0;
  bool roundUp = false;
  if (pos < text.size() && text[pos] == '.') {
    int after = pos + 1;
    while (isAsciiDigit(after)) {
      const int digit = text[after].unicode() - '0';
      if (fractionDigits < 4) {
        fraction = fraction * 10 + digit;
        ++fractionDigits;
      } else {
        if (extra == ExtraDecimals::Reject && digit != 0) return false;
        if (after == pos + 5) roundUp = digit >= 5;
      }
      ++after;
    }
    if (after > pos + 1 || wholeDigits > 0) pos = after;
  }
  if (wholeDigits == 0 && fractionDigits == 0) return false;
  for (int i = fractionDigits; i < 4; ++i) fraction *= 10;
  units = whole * Money::kScale + fraction;  // 15 digits and 4 decimals fit 64 bits unsigned
  if (roundUp && extra == ExtraDecimals::Round) ++units;
  return units <= kLargestMagnitude;
}

// The signed amount of a magnitude; false when it is one past the positive end.
bool signedUnits(std::uint64_t magnitude, bool negative, std::int64_t& units) {
  if (negative) {
    units = magnitude == kLargestMagnitude ? std::numeric_limits<std::int64_t>::min()
                                           : -static_cast<std::int64_t>(magnitude);
    return true;
  }
  if (magnitude >= kLargestMagnitude) return false;
  units = static_cast<std::int64_t>(magnitude);
  return true;
}

bool isBlank(QChar c) { return c.isSpace(); }

}  // namespace

Money Money::fromDouble(double value) {
  const double scaled = std::round(value * kScale);
  // 2^63 itself is already outside; every double below it converts.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(scaled >= -kTwoTo63 && scaled < kTwoTo63)) throw MoneyOverflow();
  return Money(static_cast<std::int64_t>(scaled));
}

std::optional<Money> Money::fromPlainText(const QString& text) {
  int pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint64_t magnitude = 0;
  std::int64_t units = 0;
  if (!readDecimal(text, pos, Grouping::None, ExtraDecimals::Round, magnitude) ||
      pos != text.size() || !signedUnits(magnitude, negative, units))
    return std::nullopt;
  return Money(units);
}

QString Money::toPlainText() const {
  const bool negative = units_ < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(units_ + 1)) + 1 : static_cast<std::uint64_t>(units_);
  QString text = QString::number(magnitude / kScale);
  std::uint64_t fraction = magnitude % kScale;
  if (fraction != 0) {
    QString decimals = QString::number(fraction).rightJustified(4, '0');
    while (decimals.endsWith('0')) decimals.chop(1);
    text += '.' + decimals;
  }
  return negative ? '-' + text : text;
}

TypedMoney ParseTypedMoney(const QString& typed, Money limit) {
  // Full-width digits, signs, comma, point, space and ￥ become their ASCII
  // forms (￥ becomes ¥).
  const QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
  TypedMoney result;
  int pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
  };
  auto isMinus = [](QChar c) { return c == '-' || c == QChar(0x2212); };
  // ¥, and the backslash that Japanese keyboards type for it.
  auto isYen = [](QChar c) { return c == QChar(0x00A5) || c == QLatin1Char(0x5C); };

  // [△|▲|sign] [¥] [sign, when none came before] digits [円]
  bool negative = false;
  bool signRead = false;
  if (pos < text.size() && (text[pos] == QChar(0x25B3) || text[pos] == QChar(0x25B2) ||
                            isMinus(text[pos]) || text[pos] == '+')) {
    negative = text[pos] != '+';
    signRead = true;
    ++pos;
    skipBlanks();
  }
  if (pos < text.size() && isYen(text[pos])) {
    ++pos;
    skipBlanks();
  }
  if (!signRead && pos < text.size() && (isMinus(text[pos]) || text[pos] == '+')) {
    negative = text[pos] != '+';
    ++pos;
    skipBlanks();
  }
  std::uint64_t magnitude = 0;
  std::int64_t units = 0;
  if (!readDecimal(text, pos, Grouping::Commas, ExtraDecimals::Reject, magnitude)) return result;
  skipBlanks();
  if (pos < text.size() && text[pos] == QChar(0x5186)) ++pos;  // 円
  if (pos != text.size() || !signedUnits(magnitude, negative, units)) return result;
  result.isNumber = true;
  result.value = Money::fromUnits(units);
  result.inRange = result.value <= limit && result.value >= -limit;
  return result;
}

Money LeadingNumber(const QString& text) {
  int pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint64_t magnitude = 0;
  std::int64_t units = 0;
  if (!readDecimal(text, pos, Grouping::None, ExtraDecimals::Drop, magnitude) ||
      !signedUnits(magnitude, negative, units))
    return Money();
  return Money::fromUnits(units);
}

std::optional<Money> MoneyFromField(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
    // The driver may pad a CHAR; a VARCHAR comes as it is.
    const QString text = value.toString().trimmed();
    return Money::fromPlainText(text);
  }
  return Money::fromDouble(value.toDouble());
}

QString ExactMoneySql(const QString& expression) {
  return "CAST(" + expression + " AS VARCHAR(32))";
}

QString FormatMoneyForDisplay(Money value) {
  static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  const bool negative = value.units() < 0;
  const QString plain = value.toPlainText();
  const QString magnitude = negative ? plain.mid(1) : plain;
  const qsizetype point = magnitude.indexOf('.');
  const QString whole = point < 0 ? magnitude : magnitude.left(point);
  QString text = japanese.toString(whole.toLongLong());
  if (point >= 0) text += japanese.decimalPoint() + magnitude.mid(point + 1);
  return negative ? japanese.negativeSign() + text : text;
}

QString YenText(Money amount) { return FormatMoneyForDisplay(amount) + QStringLiteral("円"); }
