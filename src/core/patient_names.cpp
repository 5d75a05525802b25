/*
 * Builds a patient's display texts and applies the lists' filters, leaning on the lenient number
 * reader for sex codes and on the pattern matcher for filters.
 */
#include "core/patient_names.h"

#include "core/money.h"
#include "core/pattern.h"

QString PatientFullName(const QString& familyName, const QString& firstName) {
  return familyName + QChar(0x3000) + firstName;
}

QString PatientSexText(const QString& code) {
  // The whole number read is compared, so "2x" gives "女" while "1.5" gives the empty text.
  const Money value = LeadingNumber(code);
  if (value == Money::fromYen(1)) return "男";
  if (value == Money::fromYen(2)) return "女";
  return {};
}

bool PassesPatientFilters(const QString& code, const QString& kana, const QString& codeFilter,
                          const QString& kanaFilter) {
  // An empty filter becomes "**", which matches any text.
  const bool kanaMatches = MatchesPattern(kana, "*" + kanaFilter + "*");
  const bool codeMatches = MatchesPattern(code, "*" + codeFilter + "*");
  return kanaMatches && codeMatches;
}
