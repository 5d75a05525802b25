#pragma once
// The billing month: the first day of a month, shown as Japanese era text
// such as "平成19年12月", and the month field's reactions that both list
// screens share.

#include <QDate>
#include <QString>
#include <optional>

// A date read from what a person or the database wrote: era text with or
// without a day ("平成19年12月", "平成元年1月5日", full-width digits too),
// an era's initial with the year ("H19/12/05", "R1.5.1", "h19-12"),
// "yyyy/mm/dd", "yyyy-mm-dd", "yyyy/mm", "2007年12月", "2007年12月5日", and
// a month and day of the current year ("12/5", "12月5日").  A date outside
// the era it names is not a date.
std::optional<QDate> ParseDateText(const QString& text);

// "ggge年m月" of a date: the era's name, the year in the era (the first year
// is 1), the month.
QString EraMonthText(const QDate& date);

// The fiscal year (April to March) that begins in April of `firstYear`, in
// era years: "平成22年度".  A fiscal year in which the era changes takes the
// new era's name ("令和1年度" for April 2019 to March 2020), as offices and
// the authorities call it.
QString EraFiscalYearText(int firstYear);

// The first day of the date's month, the billing month a date belongs to; a
// null date stays null.
QDate MonthStart(const QDate& date);

// The first day of the month of the text's date; the current month when the
// text is not a date.
QDate ToMonthStart(const QString& text);

// The era text of ToMonthStart(text).
QString FormatEraMonth(const QString& text);

// One calendar month up or down, the day clamped to the month's end.
QDate AddMonths(const QDate& date, int months);

// The month field.  Enter on the import screen: the era text of the typed
// date, or nothing when the text is not a date (the caller warns).
std::optional<QString> MonthFieldEnter(const QString& text);
// Leaving the field, on both screens.
QString MonthFieldFocusOut(const QString& text);
// The up (+1) and down (-1) arrows: nothing when the text is not a date.
std::optional<QString> MonthFieldStep(const QString& text, int months);

// A day, read as ParseDateText reads it; a text that names only a month
// ("令和8年12月", "2026/12") is no day.
std::optional<QDate> ParseDayText(const QString& text);

// "令和8年12月5日".
QString EraDateText(const QDate& date);

// Era text as printed documents and PDF files write it: the first year of
// an era is 元年 ("令和元年5月27日"), other years are Latin digits.  Screens,
// lists on screen and stored texts keep EraMonthText's "令和1年5月".
enum class EraTextPart {
  Year,   // "令和元年"
  Month,  // "令和元年5月"
  Day,    // "令和元年5月27日"
};
QString PrintedEraText(const QDate& date, EraTextPart upTo);
