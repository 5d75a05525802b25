#include "core/billing_month.h"

#include <QHash>
#include <QRegularExpression>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <utility>
#include <limits>
#include <memory>

namespace {

constexpr double kMillisPerDay = 86400000.0;
const QDate kEpoch(1970, 1, 1);

// The ICU formatters, made once per thread (they are costly to build, and
// parsing and formatting change their calendar, so threads must not share
// them).  All work in UTC so that a UDate is a whole number of days.
struct EraFormatters {
  // "平成1年1月": the year printed with Latin digits, never 元.
  std::unique_ptr<icu::SimpleDateFormat> monthOut;
  // "平成元年1月": without the override ICU writes an era's first year 元.
  std::unique_ptr<icu::SimpleDateFormat> monthPrinted;
  // Reading era text: without the override they accept 元, 1 and full-width
  // digits alike.
  std::unique_ptr<icu::SimpleDateFormat> monthIn;
  std::unique_ptr<icu::SimpleDateFormat> dayIn;
  bool ok = false;

  EraFormatters() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("ja_JP@calendar=japanese");
    monthOut = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8("GGGGy年M月"), icu::UnicodeString::fromUTF8("y=latn"),
        locale, status);
    monthIn = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8("GGGGy年M月"),
                                                      locale, status);
    monthPrinted = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8("GGGGy年M月"), locale, status);
    dayIn = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8("GGGGy年M月d日"), locale, status);
    if (U_FAILURE(status)) return;
    for (icu::SimpleDateFormat* f :
         {monthOut.get(), monthPrinted.get(), monthIn.get(), dayIn.get()}) {
      f->setLenient(false);
      f->setTimeZone(*icu::TimeZone::getGMT());
      // QDate counts in the proleptic Gregorian calendar; so must ICU.
      if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(
              const_cast<icu::Calendar*>(f->getCalendar()))) {
        UErrorCode changeStatus = U_ZERO_ERROR;
        gregorian->setGregorianChange(-std::numeric_limits<double>::max(), changeStatus);
      }
    }
    ok = true;
  }
};

EraFormatters& formatters() {
  thread_local EraFormatters instance;
  return instance;
}

UDate toUDate(const QDate& date) { return static_cast<double>(kEpoch.daysTo(date)) * kMillisPerDay; }

QDate fromUDate(UDate value) {
  return kEpoch.addDays(static_cast<qint64>(std::floor(value / kMillisPerDay)));
}

QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), text.size());
}

// The era name at the start of an era text: everything before the year.
QString leadingEraName(const QString& text) {
  int end = 0;
  while (end < text.size() && !text[end].isDigit() && text[end] != QChar(0x5143) /* 元 */) ++end;
  return text.left(end);
}

std::optional<QDate> parseEraText(const QString& text) {
  EraFormatters& f = formatters();
  if (!f.ok) return std::nullopt;
  const icu::UnicodeString input = toUnicode(text);
  for (icu::SimpleDateFormat* format : {f.monthIn.get(), f.dayIn.get()}) {
    icu::ParsePosition position(0);
    const UDate value = format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) continue;
    const QDate date = fromUDate(value);
    if (!date.isValid()) continue;
    // ICU does not check an era's end, and gives text without an era the
    // current era: the date must lie in the era that the text names.
    const QString eraName = leadingEraName(text);
    if (eraName.isEmpty() || leadingEraName(EraMonthText(date)) != eraName) return std::nullopt;
    return date;
  }
  return std::nullopt;
}

std::optional<QDate> parseNumericText(const QString& text) {
  static const char* const kFormats[] = {"yyyy/M/d", "yyyy-M-d", "yyyy/M", "yyyy-M"};
  for (const char* format : kFormats) {
    const QDate date = QDate::fromString(text, QString::fromLatin1(format));
    if (date.isValid()) return date;
  }
  return std::nullopt;
}

std::optional<QDate> dateOf(int year, int month, int day) {
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

// "2007年12月", "2007年12月5日": a western year written the Japanese way.
std::optional<QDate> parseWesternKanjiText(const QString& text) {
  static const QRegularExpression form(R"(^([0-9]{4})年([0-9]{1,2})月(?:([0-9]{1,2})日)?$)");
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int day = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
  return dateOf(match.captured(1).toInt(), match.captured(2).toInt(), day);
}

// "12/5", "12月5日": a day of the current year.
std::optional<QDate> parseMonthDayText(const QString& text) {
  static const QRegularExpression form(R"(^([0-9]{1,2})(?:/([0-9]{1,2})|月([0-9]{1,2})日)$)");
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString day = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
  return dateOf(QDate::currentDate().year(), match.captured(1).toInt(), day.toInt());
}

// "H19/12/05", "R1.5.1", "h19-12": an era's initial, its year, the month and
// perhaps the day.  Rewritten as era text, so that the era's range is
// checked as for a typed era name.
std::optional<QString> letteredAsEraText(const QString& text) {
  static const QRegularExpression form(
      R"(^([MTSHR])([0-9]{1,2})([/.\-])([0-9]{1,2})(?:\3([0-9]{1,2}))?$)",
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  static const QHash<QChar, QString> kEraOfLetter = {
      {'M', "明治"}, {'T', "大正"}, {'S', "昭和"}, {'H', "平成"}, {'R', "令和"}};
  QString eraText = kEraOfLetter.value(match.captured(1).at(0).toUpper()) + match.captured(2) +
                    "年" + match.captured(4) + "月";
  if (!match.captured(5).isEmpty()) eraText += match.captured(5) + "日";
  return eraText;
}

}  // namespace

std::optional<QDate> ParseDateText(const QString& text) {
  // Full-width digits, letters and signs become ASCII; era names are
  // unchanged.
  const QString normalized = text.normalized(QString::NormalizationForm_KC).trimmed();
  if (normalized.isEmpty()) return std::nullopt;
  if (auto date = parseNumericText(normalized)) return date;
  if (auto date = parseWesternKanjiText(normalized)) return date;
  if (auto date = parseMonthDayText(normalized)) return date;
  if (auto eraText = letteredAsEraText(normalized)) return parseEraText(*eraText);
  return parseEraText(normalized);
}

namespace {

// A month's era text by one of the formatters.  Lists and pages name the
// same few months thousands of times: each is formatted once per thread and
// formatter.  By day, not by month: an era can begin within a month.
QString formattedMonth(const QDate& date,
                       std::unique_ptr<icu::SimpleDateFormat> EraFormatters::*format) {
  if (!date.isValid()) return QString();
  thread_local QHash<std::pair<qint64, const void*>, QString> texts;
  EraFormatters& f = formatters();
  if (!f.ok) return QString();
  const icu::SimpleDateFormat* formatter = (f.*format).get();
  const std::pair<qint64, const void*> key(date.toJulianDay(), formatter);
  if (auto it = texts.constFind(key); it != texts.cend()) return *it;
  icu::UnicodeString out;
  formatter->format(toUDate(date), out);
  if (texts.size() > 10000) texts.clear();
  return *texts.insert(key, toQString(out));
}

}  // namespace

QString EraMonthText(const QDate& date) { return formattedMonth(date, &EraFormatters::monthOut); }

// The era in force at the fiscal year's end names it, the year counted for
// its April; when that era began after April (its year 0), April's era does.
QString EraFiscalYearText(int firstYear) {
  const auto eraYearOf = [](const QDate& month) {
    const QString text = EraMonthText(month);  // "令和2年3月"
    qsizetype digits = text.indexOf(QChar(u'年'));
    qsizetype start = digits;
    while (start > 0 && text[start - 1].isDigit()) --start;
    return std::make_pair(text.left(start), text.mid(start, digits - start).toInt());
  };
  const auto [endEra, endYear] = eraYearOf(QDate(firstYear + 1, 3, 1));
  if (endEra.isEmpty()) return QString();
  if (endYear - 1 >= 1) return endEra + QString::number(endYear - 1) + "年度";
  const auto [aprilEra, aprilYear] = eraYearOf(QDate(firstYear, 4, 1));
  return aprilEra + QString::number(aprilYear) + "年度";
}

QDate MonthStart(const QDate& date) {
  return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate ToMonthStart(const QString& text) {
  const std::optional<QDate> date = ParseDateText(text);
  return MonthStart(date ? *date : QDate::currentDate());
}

QString FormatEraMonth(const QString& text) { return EraMonthText(ToMonthStart(text)); }

QDate AddMonths(const QDate& date, int months) { return date.addMonths(months); }

std::optional<QString> MonthFieldEnter(const QString& text) {
  const std::optional<QDate> date = ParseDateText(text);
  if (!date) return std::nullopt;
  return EraMonthText(*date);
}

QString MonthFieldFocusOut(const QString& text) { return FormatEraMonth(text); }

std::optional<QString> MonthFieldStep(const QString& text, int months) {
  const std::optional<QDate> date = ParseDateText(text);
  if (!date) return std::nullopt;
  return EraMonthText(AddMonths(*date, months));
}

std::optional<QDate> ParseDayText(const QString& text) {
  const std::optional<QDate> date = ParseDateText(text);
  if (!date) return std::nullopt;
  // A month alone reads as its first day: the text must still name a day
  // when the month's last number is taken away.
  const QString normalized = text.normalized(QString::NormalizationForm_KC).trimmed();
  static const QRegularExpression monthOnly(
      R"(^(?:[0-9]{4}[/\-][0-9]{1,2}|[0-9]{4}年[0-9]{1,2}月|[MTSHRmtshr][0-9]{1,2}[/.\-][0-9]{1,2}|\D+(?:[0-9]{1,2}|元)年[0-9]{1,2}月)$)");
  if (monthOnly.match(normalized).hasMatch()) return std::nullopt;
  return date;
}

QString EraDateText(const QDate& date) {
  return EraMonthText(date) + QString::number(date.day()) + QStringLiteral("日");
}

QString PrintedEraText(const QDate& date, EraTextPart upTo) {
  const QString month = formattedMonth(date, &EraFormatters::monthPrinted);
  switch (upTo) {
    case EraTextPart::Year:
      return month.left(month.indexOf(QChar(u'年')) + 1);
    case EraTextPart::Month:
      return month;
    case EraTextPart::Day:
      return month.isEmpty() ? month : month + QString::number(date.day()) + QStringLiteral("日");
  }
  return month;
}
