#pragma once
// Japan's bank holidays, worked out in one place: Saturdays, Sundays, the
// national holidays of the 祝日法 (with 振替休日 and 国民の休日, the moved
// days of 2020 and 2021 and the one-off days of the imperial household) and
// December 31 to January 3.  The national holidays are those in force from
// 1955; the equinox days are worked out by the usual approximation, which
// matches the announced days and those of the years ahead.

#include <QDate>
#include <QString>

// The name of the national holiday on `date` ("元日", "振替休日", ...); empty
// on any other day.
QString NationalHolidayName(const QDate& date);

bool IsNationalHoliday(const QDate& date);

// Saturdays, Sundays, national holidays, December 31 to January 3.
bool IsBankHoliday(const QDate& date);

// `date` itself when the banks open on it, else the next day they do.
QDate NextBankBusinessDay(const QDate& date);

// The bank business day `days` business days before `date` (`date` itself
// for 0): 5 before Friday 2026-11-27 is Thursday 2026-11-19, the Monday
// between being 勤労感謝の日.
QDate BankBusinessDaysBefore(const QDate& date, int days);
