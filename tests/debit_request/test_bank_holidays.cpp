// The bank holidays: every day of every year the @holiday-jp/holiday_jp data
// set holds (tests/debit_request/data, scripts/refresh-holiday-data.sh) is a
// national holiday exactly when the data set says so, a debit day on a
// bank holiday moves to the next business day, and business days count back
// over the holidays.

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "core/bank_holidays.h"
#include "qstring_printer.h"

TEST(BankHolidaysTest, NationalHolidaysAreThoseOfTheDataSetInEveryYearItHolds) {
  QFile file(HOSEIKYU_SOURCE_DIR "/tests/debit_request/data/holidays_jp.tsv");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QSet<QDate> listed;
  int firstYear = 9999, lastYear = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
    if (line.startsWith('#')) continue;
    const QDate date = QDate::fromString(line.section('\t', 0, 0), "yyyy-MM-dd");
    ASSERT_TRUE(date.isValid()) << line.toStdString();
    listed.insert(date);
    firstYear = std::min(firstYear, date.year());
    lastYear = std::max(lastYear, date.year());
  }
  ASSERT_GT(listed.size(), 1000);
  ASSERT_LE(firstYear, 1970);
  ASSERT_GE(lastYear, 2050);
  QStringList wrong;
  for (QDate d(firstYear, 1, 1); d.year() <= lastYear; d = d.addDays(1)) {
    const bool holiday = IsNationalHoliday(d);
    if (holiday != listed.contains(d))
      wrong << d.toString("yyyy-MM-dd") + (holiday ? " 祝日としたが違う (" + NationalHolidayName(d) + ")"
                                                   : " 祝日を見落とした");
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

TEST(BankHolidaysTest, ADebitDayOnABankHolidayMovesToTheNextBusinessDay) {
  struct Case {
    QDate day;
    QDate debited;
  };
  const Case cases[] = {
      {{2024, 6, 27}, {2024, 6, 27}},   // a Thursday
      {{2024, 7, 27}, {2024, 7, 29}},   // Saturday to Monday
      {{2024, 12, 27}, {2024, 12, 27}}, // Friday
      {{2024, 12, 31}, {2025, 1, 6}},   // the banks' year end, then a weekend
      {{2025, 1, 2}, {2025, 1, 6}},
      {{2024, 9, 23}, {2024, 9, 24}},   // 振替休日 of 秋分の日
      {{2019, 4, 27}, {2019, 5, 7}},    // ten days of 2019
      {{2026, 9, 21}, {2026, 9, 24}},   // 敬老の日, 国民の休日, 秋分の日
      {{2020, 7, 23}, {2020, 7, 27}},   // the moved 海の日 and スポーツの日
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.toString("yyyy-MM-dd").toStdString());
    EXPECT_EQ(NextBankBusinessDay(c.day), c.debited);
  }
  EXPECT_EQ(NationalHolidayName({2026, 9, 22}), "国民の休日");
  EXPECT_EQ(NationalHolidayName({2024, 9, 23}), "振替休日");
  EXPECT_TRUE(IsBankHoliday({2023, 12, 31}));
  EXPECT_FALSE(IsBankHoliday({2023, 12, 29}));
}

TEST(BankHolidaysTest, BusinessDaysBeforeADateSkipTheBankHolidays) {
  struct Case {
    QDate date;
    int days;
    QDate before;
  };
  const Case cases[] = {
      {{2026, 11, 27}, 0, {2026, 11, 27}},
      {{2026, 11, 27}, 1, {2026, 11, 26}},
      {{2026, 11, 27}, 5, {2026, 11, 19}},  // 勤労感謝の日 on Monday 23rd
      {{2026, 12, 7}, 1, {2026, 12, 4}},    // Monday to Friday
      {{2027, 1, 4}, 1, {2026, 12, 30}},    // the banks' year end
      {{2026, 9, 25}, 2, {2026, 9, 18}},    // 敬老の日, 国民の休日, 秋分の日
      {{2019, 5, 7}, 1, {2019, 4, 26}},     // ten days of 2019
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.date.toString("yyyy-MM-dd") + QString(" -%1").arg(c.days)).toStdString());
    EXPECT_EQ(BankBusinessDaysBefore(c.date, c.days), c.before);
  }
}
