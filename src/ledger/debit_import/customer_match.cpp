/*
 * Matches customer numbers to patients through keys, so that differences in blanks and leading
 * zeros need not matter. The add methods fill the maps before patientsNamedBy is asked: it tries
 * the requested numbers, then the accounts, and last the patient codes under the rule. The first
 * map holding the key decides, and all its patients for that key are returned.
 */
#include "ledger/debit_import/customer_match.h"

namespace {

// Blanks removed (half- and full-width), then leading zeros; a number of
// zeros only keeps one.
QString withoutBlanksAndLeadingZeros(const QString& text) {
  QString compact;
  compact.reserve(text.size());
  for (QChar c : text)
    if (!c.isSpace()) compact += c;
  // The last character is never skipped: "00 120" gives "120" and "000" gives "0".
  qsizetype firstKept = 0;
  while (firstKept + 1 < compact.size() && compact[firstKept] == '0') ++firstKept;
  return compact.mid(firstKept);
}

}  // namespace

QString CustomerNumberKey(const QString& customerNumber, const CustomerNumberRule& rule) {
  // With lastCharacters 4, "00120345" gives "0345"; its zero stays, so the patient code must equal
  // it exactly.
  if (rule.lastCharacters > 0) return customerNumber.right(rule.lastCharacters);
  return withoutBlanksAndLeadingZeros(customerNumber);
}

QString PatientCodeKey(const QString& patientCode, const CustomerNumberRule& rule) {
  if (rule.lastCharacters > 0) return patientCode;
  return withoutBlanksAndLeadingZeros(patientCode);
}

bool CustomerNumberNames(const QString& customerNumber, const QString& patientCode,
                         const CustomerNumberRule& rule) {
  const QString key = CustomerNumberKey(customerNumber, rule);
  // Without the empty check, two blank values would match each other.
  return !key.isEmpty() && key == PatientCodeKey(patientCode, rule);
}

void CustomerMatcher::add(PatientsByKey& patients, const QString& key, std::int32_t patientId) {
  // Patients sharing a key are kept in the order added.
  if (!key.isEmpty()) patients[key].append(patientId);
}

void CustomerMatcher::addRequested(std::int32_t patientId, const QString& customerNumber) {
  add(requested_, withoutBlanksAndLeadingZeros(customerNumber), patientId);
}

void CustomerMatcher::addAccount(std::int32_t patientId, const QString& customerNumber) {
  add(accounts_, withoutBlanksAndLeadingZeros(customerNumber), patientId);
}

void CustomerMatcher::addPatient(std::int32_t patientId, const QString& patientCode) {
  add(patientsByKey_, PatientCodeKey(patientCode, rule_), patientId);
}

QList<std::int32_t> CustomerMatcher::patientsNamedBy(const QString& customerNumber) const {
  // Both maps were filled with this form of the number, whatever the rule, so the lookup must use
  // it too.
  if (const QString written = withoutBlanksAndLeadingZeros(customerNumber); !written.isEmpty()) {
    for (const PatientsByKey* place : {&requested_, &accounts_})
      if (const auto it = place->constFind(written); it != place->cend()) return it.value();
  }
  const QString key = CustomerNumberKey(customerNumber, rule_);
  if (key.isEmpty()) return {};
  return patientsByKey_.value(key);
}
