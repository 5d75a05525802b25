/*
 * Works out holidays by rule, with a short table for the one-off days. namedHoliday knows the days
 * fixed for a date itself; the substitute and in-between days are derived from it by looking at
 * neighbouring dates. NationalHolidayName tries the three in turn, IsBankHoliday adds weekends and
 * the year's end, and the business-day functions step one day at a time over what it reports.
 */
#include "core/bank_holidays.h"

#include <cmath>

namespace {

// The `n`-th Monday (1-based) of a month.
QDate nthMonday(int year, int month, int n) {
  const QDate first(year, month, 1);
  // Days from the 1st to the first Monday, 0 to 6. January 2025 starts on a Wednesday: (1 - 3 + 7)
  // % 7 = 5 gives the 6th, and n = 2 the 13th.
  const int toMonday = (Qt::Monday - first.dayOfWeek() + 7) % 7;
  return first.addDays(toMonday + 7 * (n - 1));
}

// 春分日 and 秋分日 by the approximation the observatory's announcements
// follow for 1900 to 2099.
int vernalEquinoxDay(int year) {
  // Integer division truncates toward zero, so 1983 is subtracted here to round down before 1980:
  // 1979 gives -4 / 4 = -1, where 1980 would give 0.
  if (year <= 1979)
    return static_cast<int>(20.8357 + 0.242194 * (year - 1980) - ((year - 1983) / 4));
  // For 2024: 20.8431 + 10.6565 - 11 = 20.4996, so March 20.
  return static_cast<int>(20.8431 + 0.242194 * (year - 1980) - ((year - 1980) / 4));
}

int autumnalEquinoxDay(int year) {
  if (year <= 1979)
    return static_cast<int>(23.2588 + 0.242194 * (year - 1980) - ((year - 1983) / 4));
  return static_cast<int>(23.2488 + 0.242194 * (year - 1980) - ((year - 1980) / 4));
}

// The holidays the law names for the date itself, without 振替休日 and
// 国民の休日.
QString namedHoliday(const QDate& d) {
  const int y = d.year(), m = d.month(), day = d.day();
  if (y < 1949) return {};
  // The days of the imperial household, each by its own law.
  struct OneOff {
    int year, month, day;
    const char* name;
  };
  static const OneOff oneOffs[] = {
      {1959, 4, 10, "皇太子明仁親王の結婚の儀"}, {1989, 2, 24, "昭和天皇の大喪の礼"},
      {1990, 11, 12, "即位礼正殿の儀"},          {1993, 6, 9, "皇太子徳仁親王の結婚の儀"},
      {2019, 5, 1, "天皇の即位の日"},            {2019, 10, 22, "即位礼正殿の儀"},
  };
  // These count as named holidays, so they also make their neighbours holidays: with 1 May 2019
  // here, 30 April and 2 May become 国民の休日.
  for (const OneOff& o : oneOffs)
    if (y == o.year && m == o.month && day == o.day) return o.name;

  switch (m) {
    case 1:
      if (day == 1) return "元日";
      if (y >= 2000 ? d == nthMonday(y, 1, 2) : day == 15) return "成人の日";
      break;
    case 2:
      if (day == 11 && y >= 1967) return "建国記念の日";
      if (day == 23 && y >= 2020) return "天皇誕生日";
      break;
    case 3:
      if (day == vernalEquinoxDay(y)) return "春分の日";
      break;
    case 4:
      if (day == 29) {
        if (y <= 1988) return "天皇誕生日";
        if (y <= 2006) return "みどりの日";
        return "昭和の日";
      }
      break;
    case 5:
      if (day == 3) return "憲法記念日";
      if (day == 4 && y >= 2007) return "みどりの日";
      if (day == 5) return "こどもの日";
      break;
    case 7:
      if (y == 2020) {
        if (day == 23) return "海の日";
        if (day == 24) return "スポーツの日";
      } else if (y == 2021) {
        if (day == 22) return "海の日";
        if (day == 23) return "スポーツの日";
      } else if (y >= 2003) {
        if (d == nthMonday(y, 7, 3)) return "海の日";
      } else if (y >= 1996 && day == 20) {
        return "海の日";
      }
      break;
    case 8:
      if (y == 2020) {
        if (day == 10) return "山の日";
      } else if (y == 2021) {
        if (day == 8) return "山の日";
      } else if (y >= 2016 && day == 11) {
        return "山の日";
      }
      break;
    case 9:
      if (y >= 2003 ? d == nthMonday(y, 9, 3) : (y >= 1966 && day == 15)) return "敬老の日";
      if (day == autumnalEquinoxDay(y)) return "秋分の日";
      break;
    case 10:
      if (y == 2020 || y == 2021) break;
      if (y >= 2000 ? d == nthMonday(y, 10, 2) : (y >= 1966 && day == 10))
        return y >= 2020 ? "スポーツの日" : "体育の日";
      break;
    case 11:
      if (day == 3) return "文化の日";
      if (day == 23) return "勤労感謝の日";
      break;
    case 12:
      // 2019 has no such day: this one ends with 2018 and the February one starts in 2020.
      if (day == 23 && y >= 1989 && y <= 2018) return "天皇誕生日";
      break;
    default:
      break;
  }
  return {};
}

// 振替休日: from 12 April 1973, a holiday on a Sunday moves the rest to the
// Monday; from 2007, to the first day after it that is no holiday.
bool isSubstituteHoliday(const QDate& d) {
  if (d < QDate(1973, 4, 12) || !namedHoliday(d).isEmpty()) return false;
  if (d.year() < 2007) {
    const QDate sunday = d.addDays(-1);
    return d.dayOfWeek() == Qt::Monday && sunday >= QDate(1973, 4, 12) &&
           !namedHoliday(sunday).isEmpty();
  }
  // Walks back through an unbroken run of holidays looking for a Sunday: 6 May 2020 passes the 5th
  // and 4th and reaches Sunday the 3rd.
  for (QDate before = d.addDays(-1); !namedHoliday(before).isEmpty(); before = before.addDays(-1))
    if (before.dayOfWeek() == Qt::Sunday) return true;
  return false;
}

// 国民の休日: from 27 December 1985, a day between two holidays that is
// itself no holiday and no Sunday.
bool isCitizensHoliday(const QDate& d) {
  if (d < QDate(1985, 12, 27) || d.dayOfWeek() == Qt::Sunday) return false;
  if (!namedHoliday(d).isEmpty()) return false;
  // 22 September 2009 qualifies, between 敬老の日 on the 21st and 秋分の日 on the 23rd.
  return !namedHoliday(d.addDays(-1)).isEmpty() && !namedHoliday(d.addDays(1)).isEmpty();
}

}  // namespace

QString NationalHolidayName(const QDate& date) {
  if (!date.isValid()) return {};
  if (QString name = namedHoliday(date); !name.isEmpty()) return name;
  // Asked before the in-between rule because a day can meet both: Monday 4 May 1998 follows a
  // holiday Sunday and also lies between two holidays, and is named 振替休日.
  if (isSubstituteHoliday(date)) return "振替休日";
  if (isCitizensHoliday(date)) return "国民の休日";
  return {};
}

bool IsNationalHoliday(const QDate& date) { return !NationalHolidayName(date).isEmpty(); }

bool IsBankHoliday(const QDate& date) {
  // An invalid date fails each test here and counts as no holiday, so the loops below end on it.
  if (date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday) return true;
  if ((date.month() == 12 && date.day() == 31) || (date.month() == 1 && date.day() <= 3))
    return true;
  return IsNationalHoliday(date);
}

QDate NextBankBusinessDay(const QDate& date) {
  QDate d = date;
  while (IsBankHoliday(d)) d = d.addDays(1);
  return d;
}

QDate BankBusinessDaysBefore(const QDate& date, int days) {
  QDate d = date;
  // The start date itself is not tested, so 0 days gives it back even when it is a holiday. One
  // day before Monday 2026-01-05 skips January 4 to 1 and December 31 and gives 2025-12-30.
  for (int i = 0; i < days; ++i) {
    d = d.addDays(-1);
    while (IsBankHoliday(d)) d = d.addDays(-1);
  }
  return d;
}
