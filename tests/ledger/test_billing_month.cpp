// The billing month: era text both ways, MonthStart and ToMonthStart, and
// the month field's reactions.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include "core/billing_month.h"
#include "utf8_text.h"

namespace {

// The first day of the present month by the machine's clock. The tests expect it wherever text
// that holds no date falls back to the current month.
QDate currentMonth() {
  const QDate today = QDate::currentDate();
  return QDate(today.year(), today.month(), 1);
}

}  // namespace

// Leaving the field and pressing Enter differ on text without a date: the first fills in the
// current month, the second answers nullopt. A full date loses its day on the way, so 2007/12/05
// becomes 平成19年12月, since 2007 - 1988 = 19.
TEST(BillingMonth, PartExamples) {
  EXPECT_EQ(MonthFieldFocusOut("2007/12/05"), u("平成19年12月"));
  EXPECT_EQ(MonthFieldFocusOut(""), EraMonthText(currentMonth()));
  // A step counts calendar months, so going on from December moves the era year as well, from 19
  // to 20.
  EXPECT_EQ(MonthFieldStep(u("平成19年12月"), +1), u("平成20年1月"));
  EXPECT_EQ(MonthFieldStep(u("平成19年12月"), -1), u("平成19年11月"));
  EXPECT_EQ(MonthFieldEnter("2007/12/05"), u("平成19年12月"));
  EXPECT_EQ(MonthFieldEnter(u("請求年月")), std::nullopt);
  EXPECT_EQ(ToMonthStart(u("平成19年12月")), QDate(2007, 12, 1));
  EXPECT_EQ(ToMonthStart("2007/12/31"), QDate(2007, 12, 1));
  EXPECT_EQ(FormatEraMonth("2007/12/01"), u("平成19年12月"));
}

// Eras play no part in this step: January 1989 starts on the 1st even though 平成 began on the 8th.
TEST(BillingMonth, MonthStartIsTheFirstDayOfTheDatesMonth) {
  const struct {
    QDate date;
    QDate start;
  } cases[] = {
      {QDate(2007, 12, 1), QDate(2007, 12, 1)},
      {QDate(2007, 12, 31), QDate(2007, 12, 1)},
      {QDate(2008, 2, 29), QDate(2008, 2, 1)},
      {QDate(1989, 1, 7), QDate(1989, 1, 1)},
      {QDate(), QDate()},  // a null date stays null
  };
  for (const auto& c : cases) EXPECT_EQ(MonthStart(c.date), c.start) << c.date.toString().toStdString();
}

// The era follows the exact day, not the month, so two days of January 1989 give different texts.
// Each change of era is checked on its last and its first day, then the other way round from text
// to date.
TEST(BillingMonth, EraBoundaries) {
  EXPECT_EQ(EraMonthText(QDate(1989, 1, 7)), u("昭和64年1月"));
  EXPECT_EQ(EraMonthText(QDate(1989, 1, 8)), u("平成1年1月"));
  EXPECT_EQ(EraMonthText(QDate(2019, 4, 30)), u("平成31年4月"));
  EXPECT_EQ(EraMonthText(QDate(2019, 5, 1)), u("令和1年5月"));
  EXPECT_EQ(EraMonthText(QDate(1926, 12, 24)), u("大正15年12月"));
  // 昭和1年 ran only from 25 to 31 December 1926, so December 1926 has two valid texts, as January
  // 1989 does.
  EXPECT_EQ(EraMonthText(QDate(1926, 12, 25)), u("昭和1年12月"));
  // An era's first month without a day starts on the era's first day.
  EXPECT_EQ(ParseDateText(u("平成1年1月")), QDate(1989, 1, 8));
  // 昭和 was already running when this month began, so the text means the 1st, not the first day of
  // an era.
  EXPECT_EQ(ParseDateText(u("昭和64年1月")), QDate(1989, 1, 1));
  EXPECT_EQ(ParseDateText(u("令和1年5月")), QDate(2019, 5, 1));
  EXPECT_EQ(ParseDateText(u("昭和64年1月7日")), QDate(1989, 1, 7));
  EXPECT_EQ(ParseDateText(u("平成1年1月7日")), std::nullopt);  // still 昭和
  EXPECT_EQ(ParseDateText(u("平成31年4月30日")), QDate(2019, 4, 30));
  // A day past the era's end is refused; it is not carried over into 令和1年.
  EXPECT_EQ(ParseDateText(u("平成31年5月1日")), std::nullopt);
  // The billing month is the 1st, so January 1989 shows as 昭和64年1月.
  EXPECT_EQ(FormatEraMonth(u("平成1年1月")), u("昭和64年1月"));
  // Stepping works on the 1st of the month. 昭和64年1月 is 1989/1/1, one month on is 1989/2/1, and
  // that day lies in 平成. Stepping back lands on 1989/1/1 again, so the field shows 昭和64年1月 and not
  // 平成1年1月.
  EXPECT_EQ(MonthFieldStep(u("昭和64年1月"), +1), u("平成1年2月"));
  EXPECT_EQ(MonthFieldStep(u("平成1年2月"), -1), u("昭和64年1月"));
  EXPECT_EQ(MonthFieldStep(u("平成31年4月"), +1), u("令和1年5月"));
  EXPECT_EQ(MonthFieldStep(u("令和1年5月"), -1), u("平成31年4月"));
}

// The range starts in 1927 because 昭和 began in the last week of 1926. The checks in the loop are
// ASSERTs, so the first bad month ends the test before an empty optional is read or thousands of
// failures pile up.
TEST(BillingMonth, EveryMonthFrom1927To2100RoundTrips) {
  int checked = 0;
  for (QDate month(1927, 1, 1); month.year() <= 2100; month = month.addMonths(1)) {
    // The first, the fifteenth and the last day are tried because a month can hold two eras:
    // 1989/1/1 gives 昭和64年1月, while the 15th and the 31st give 平成1年1月.
    for (const QDate& day : {month, month.addDays(14), month.addDays(month.daysInMonth() - 1)}) {
      const QString text = EraMonthText(day);
      ASSERT_FALSE(text.isEmpty()) << day.toString(Qt::ISODate).toStdString();
      const std::optional<QDate> back = ParseDateText(text);
      ASSERT_TRUE(back.has_value()) << text.toStdString();
      // Only year and month are compared, because 平成1年1月 reads back as 1989/1/8 and not as the
      // 1st.
      ASSERT_EQ(QDate(back->year(), back->month(), 1), month) << text.toStdString();
      ASSERT_EQ(ToMonthStart(text), month) << text.toStdString();
    }
    // This holds for the text of the 1st only. 平成1年1月 would come back as 昭和64年1月, so the loop's
    // other days are left out here.
    ASSERT_EQ(FormatEraMonth(EraMonthText(month)), EraMonthText(month));
    ++checked;
  }
  // 174 years of 12 months make 2088, which shows that the loop did not stop early.
  EXPECT_EQ(checked, (2100 - 1927 + 1) * 12);
}

TEST(BillingMonth, AcceptedForms) {
  // Forms without a year, such as 12/5, take the current one, so their expected dates are built at
  // run time.
  const int thisYear = QDate::currentDate().year();
  const struct {
    const char* text;
    QDate date;
  } cases[] = {
      {"平成19年12月", {2007, 12, 1}},
      {"平成19年12月5日", {2007, 12, 5}},
      {"平成元年2月", {1989, 2, 1}},
      {"平成元年1月", {1989, 1, 8}},
      {"令和元年5月1日", {2019, 5, 1}},
      {"平成１９年１２月", {2007, 12, 1}},
      {"平成１９年１２月３１日", {2007, 12, 31}},
      {"令和7年3月", {2025, 3, 1}},
      {"昭和50年10月", {1975, 10, 1}},
      {" 平成19年12月 ", {2007, 12, 1}},
      {"2007/12/05", {2007, 12, 5}},
      {"2007/1/5", {2007, 1, 5}},
      {"2007-12-01", {2007, 12, 1}},
      {"２００７／１２／０５", {2007, 12, 5}},
      {"2007/12", {2007, 12, 1}},
      {"2008/02/29", {2008, 2, 29}},
      {"2007年12月", {2007, 12, 1}},
      {"2007年12月5日", {2007, 12, 5}},
      {"２００７年１月３１日", {2007, 1, 31}},
      {"H19/12/05", {2007, 12, 5}},
      {"H19/12", {2007, 12, 1}},
      {"h19.12.5", {2007, 12, 5}},
      {"Ｈ１９－１２－０５", {2007, 12, 5}},
      {"R1.5.1", {2019, 5, 1}},
      {"H31/4/30", {2019, 4, 30}},
      {"H1/1/8", {1989, 1, 8}},
      {"S64/1/7", {1989, 1, 7}},
      {"T15/12/24", {1926, 12, 24}},
      {"M45/7/29", {1912, 7, 29}},
      {"12/5", {thisYear, 12, 5}},
      {"1/31", {thisYear, 1, 31}},
      {"１２月５日", {thisYear, 12, 5}},
  };
  // Each text is read twice: ParseDateText keeps the day and ToMonthStart drops it. 平成元年1月 gives
  // 1989/1/8 from the first and 1989/1/1 from the second.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDateText(u(c.text)), c.date) << c.text;
    EXPECT_EQ(ToMonthStart(u(c.text)), QDate(c.date.year(), c.date.month(), 1)) << c.text;
  }
}

// A day field takes the forms that name a day, and no month alone.
TEST(BillingMonth, DayTexts) {
  const int thisYear = QDate::currentDate().year();
  // nullopt marks a refused text. ParseDateText reads a form like 2007/12 as the 1st, but here
  // 2026/12 gives nothing, so no day is made up that nobody typed. 2026/2/30 does not roll over
  // into March either.
  const struct {
    const char* text;
    std::optional<QDate> day;
  } cases[] = {
      {"令和8年12月16日", QDate(2026, 12, 16)}, {"令和元年5月1日", QDate(2019, 5, 1)},
      {"R8.12.16", QDate(2026, 12, 16)},        {"2026/12/16", QDate(2026, 12, 16)},
      {"2026-12-16", QDate(2026, 12, 16)},      {"２０２６年１２月１６日", QDate(2026, 12, 16)},
      {"12/16", QDate(thisYear, 12, 16)},       {"12月16日", QDate(thisYear, 12, 16)},
      {"令和8年12月", std::nullopt},             {"令和元年12月", std::nullopt},
      {"R8.12", std::nullopt},                  {"2026/12", std::nullopt},
      {"2026-12", std::nullopt},                {"2026年12月", std::nullopt},
      {"2026/2/30", std::nullopt},              {"あした", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDayText(u(c.text)), c.day) << c.text;
}

// Text that is no date has two outcomes, and callers depend on which one they get. ToMonthStart,
// FormatEraMonth and leaving the field fall back to the current month; ParseDateText, Enter and
// stepping answer nullopt.
TEST(BillingMonth, NotDates) {
  const char* const texts[] = {
      "平成40年1月",    // after 平成 ended
      "令和1年4月",     // before 令和 began
      "H31/5/1",        // 平成 ended on 2019/4/30
      "R1/4/1",         // 令和 began on 2019/5/1
      "R1/4",
      "H1/1/7",         // still 昭和
      "H0/5/1",
      "H19/13/1",
      "H19/12.5",       // separators mixed
      "X19/12/5",       // no such era initial
      "H19",
      "H/12/5",
      "2007年13月",
      "2007年2月30日",
      "07年12月",       // a western year has four digits
      "2007年",
      "2/30",
      "13/1",
      "12/5/",
      "12月",
      "12.5",           // an amount, not a day
      "平成19年13月",   // no such month
      "平成19年2月30日",
      "平成0年5月",
      "平成19年12月x",  // not all consumed
      "平成19年",
      "2007/13/01",
      "2007/02/30",
      "2007/12/05 extra",
      "abc",
      "",
      "   ",
  };
  const QDate current = currentMonth();
  for (const char* text : texts) {
    EXPECT_EQ(ParseDateText(u(text)), std::nullopt) << text;
    EXPECT_EQ(ToMonthStart(u(text)), current) << text;
    EXPECT_EQ(FormatEraMonth(u(text)), EraMonthText(current)) << text;
    EXPECT_EQ(MonthFieldEnter(u(text)), std::nullopt) << text;
    EXPECT_EQ(MonthFieldFocusOut(u(text)), EraMonthText(current)) << text;
    // With no month in the field there is nothing to step from, and the current month is not taken
    // as a starting point.
    EXPECT_EQ(MonthFieldStep(u(text), +1), std::nullopt) << text;
    EXPECT_EQ(MonthFieldStep(u(text), -1), std::nullopt) << text;
  }
}

TEST(BillingMonth, MonthField) {
  // Enter shows the era text of the typed date itself.
  EXPECT_EQ(MonthFieldEnter(u("平成19年12月")), u("平成19年12月"));
  EXPECT_EQ(MonthFieldEnter("2007-12-31"), u("平成19年12月"));
  // 元年 is understood on input, but the field writes the first year as 1年.
  EXPECT_EQ(MonthFieldEnter(u("平成元年5月")), u("平成1年5月"));
  EXPECT_EQ(MonthFieldFocusOut(u("平成１９年１２月")), u("平成19年12月"));
  EXPECT_EQ(MonthFieldFocusOut("2007/12"), u("平成19年12月"));
  EXPECT_EQ(MonthFieldFocusOut("abc"), EraMonthText(currentMonth()));
  EXPECT_EQ(MonthFieldStep("2007/12/05", +1), u("平成20年1月"));
  // The typed day must not push the result too far: 31 January plus one month is February,
  // although February has no 31st.
  EXPECT_EQ(MonthFieldStep("2008/01/31", +1), u("平成20年2月"));
  EXPECT_EQ(MonthFieldStep("2008/03/31", -1), u("平成20年2月"));
  EXPECT_EQ(MonthFieldStep(u("平成20年1月"), -1), u("平成19年12月"));
}

// A day the target month lacks becomes that month's last day: 31 January goes to the 29th in the
// leap year 2008 and to the 28th in 2007.
TEST(BillingMonth, AddMonthsClampsTheDay) {
  EXPECT_EQ(AddMonths(QDate(2008, 1, 31), 1), QDate(2008, 2, 29));
  EXPECT_EQ(AddMonths(QDate(2007, 1, 31), 1), QDate(2007, 2, 28));
  EXPECT_EQ(AddMonths(QDate(2007, 3, 31), -1), QDate(2007, 2, 28));
  EXPECT_EQ(AddMonths(QDate(2007, 12, 1), 1), QDate(2008, 1, 1));
  EXPECT_EQ(AddMonths(QDate(2008, 1, 1), -1), QDate(2007, 12, 1));
}

// A fiscal year starts in April, yet it takes the era in force from May to December of its first
// calendar year. 2019 is 令和1年度 although April was still 平成31年, and 1988 stays 昭和63年度 although 平成
// began before it ended.
TEST(BillingMonth, FiscalYearsInEraYears) {
  const struct {
    int firstYear;
    const char* text;
  } cases[] = {
      {2007, "平成19年度"}, {2010, "平成22年度"},
      {2018, "平成30年度"}, {2019, "令和1年度"},  // the era changed in May 2019
      {2020, "令和2年度"},  {1988, "昭和63年度"},  // 平成 began in January 1989
      {1989, "平成1年度"},
  };
  for (const auto& c : cases) EXPECT_EQ(EraFiscalYearText(c.firstYear), u(c.text)) << c.firstYear;
}

// Qt compares a null and an empty string as equal, so either one passes here.
TEST(BillingMonth, InvalidDateHasNoEraText) { EXPECT_EQ(EraMonthText(QDate()), QString()); }

// Paper writes an era's first year 元年; the screen's text of the same day
// keeps 1年, whichever was formatted first on the thread.
TEST(BillingMonth, PrintedEraTextWritesTheFirstYearAsGannen) {
  // Only the era year is written with 元. A first month or day keeps its numeral, as in 令和2年1月1日.
  const struct {
    QDate date;
    const char* year;
    const char* month;
    const char* day;
  } cases[] = {
      {QDate(1989, 1, 7), "昭和64年", "昭和64年1月", "昭和64年1月7日"},
      {QDate(1989, 1, 8), "平成元年", "平成元年1月", "平成元年1月8日"},
      {QDate(2019, 4, 30), "平成31年", "平成31年4月", "平成31年4月30日"},
      {QDate(2019, 5, 1), "令和元年", "令和元年5月", "令和元年5月1日"},
      {QDate(2019, 12, 31), "令和元年", "令和元年12月", "令和元年12月31日"},
      {QDate(2020, 1, 1), "令和2年", "令和2年1月", "令和2年1月1日"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(PrintedEraText(c.date, EraTextPart::Year), u(c.year));
    EXPECT_EQ(PrintedEraText(c.date, EraTextPart::Month), u(c.month));
    EXPECT_EQ(PrintedEraText(c.date, EraTextPart::Day), u(c.day));
    // The printed texts of the same day were formatted just before, so a 元 here would mean that
    // their style had carried over to the screen's text. No month or day contains that character.
    EXPECT_FALSE(EraDateText(c.date).contains(u("元")));
  }
  EXPECT_EQ(PrintedEraText(QDate(), EraTextPart::Day), QString());
}
