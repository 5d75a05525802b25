#include "ledger/money.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kMaxWholeDigits = 14;  // keeps units well inside int64

// Reads "digits[.digits]" from `text` at `pos`; grouping commas are allowed
// between digits when `allowGrouping`.  Returns false when no digit was read.
bool readDecimal(const QString& text, int& pos, bool allowGrouping, std::int64_t& units) {
  std::int64_t whole = 0;
  int wholeDigits = 0;
  while (pos < text.size()) {
    const QChar c = text[pos];
    if (c.isDigit() && c.unicode() < 0x80) {
      if (++wholeDigits > kMaxWholeDigits) return false;
      whole = whole * 10 + (c.unicode() - '0');
      ++pos;
    } else if (allowGrouping && c == ',' && wholeDigits > 0 && pos + 1 < text.size() &&
               text[pos + 1].isDigit()) {
      ++pos;
    } else {
      break;
    }
  }
  std::int64_t fraction = 0;
  int fractionDigits = 0;
  if (pos < text.size() && text[pos] == '.') {
    int after = pos + 1;
    while (after < text.size() && text[after].isDigit() && text[after].unicode() < 0x80) {
      if (fractionDigits < 4) {
        fraction = fraction * 10 + (text[after].unicode() - '0');
        ++fractionDigits;
      }
      ++after;
    }
    if (after > pos + 1 || wholeDigits > 0) pos = after;
  }
  if (wholeDigits == 0 && fractionDigits == 0) return false;
  for (int i = fractionDigits; i < 4; ++i) fraction *= 10;
  units = whole * Money::kScale + fraction;
  return true;
}

}  // namespace

Money Money::fromDouble(double value) {
  return Money(static_cast<std::int64_t>(std::llround(value * kScale)));
}

std::optional<Money> Money::fromPlainText(const QString& text) {
  int pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::int64_t units = 0;
  if (!readDecimal(text, pos, false, units) || pos != text.size()) return std::nullopt;
  return Money(negative ? -units : units);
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
  // Full-width digits, signs, comma and point become their ASCII forms.
  QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
  text.remove(QChar(0x00A5)).remove(QChar(0xFFE5)).remove(QChar(0x5186)).remove('\\');
  text = text.trimmed();

  TypedMoney result;
  bool negative = false;
  int pos = 0;
  if (pos < text.size() && (text[pos] == QChar(0x25B3) || text[pos] == QChar(0x25B2))) {
    negative = true;
    ++pos;
  }
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+' || text[pos] == QChar(0x2212))) {
    if (text[pos] != '+') negative = !negative;
    ++pos;
  }
  while (pos < text.size() && text[pos].isSpace()) ++pos;
  std::int64_t units = 0;
  if (!readDecimal(text, pos, true, units)) return result;
  while (pos < text.size() && text[pos].isSpace()) ++pos;
  if (pos != text.size()) return result;
  result.isNumber = true;
  result.value = Money::fromUnits(negative ? -units : units);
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
  std::int64_t units = 0;
  if (!readDecimal(text, pos, false, units)) return Money();
  return Money::fromUnits(negative ? -units : units);
}
