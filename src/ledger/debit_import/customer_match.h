#pragma once
// Which patient a debit result's 顧客番号 (customer number) names.  The office
// gives the bank the patient's code as the customer number; banks pad it to
// 20 characters with zeros or blanks.  The rule is a setting:
//  - by default the code and the number are compared without blanks and
//    leading zeros (code 0012 is named by 00000000000000000012);
//  - or the code is the number's last N characters as they stand.

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

struct CustomerNumberRule {
  // 0: compare without blanks and leading zeros; 1 to 20: the code is the
  // number's last this many characters.
  int lastCharacters = 0;
};

// What is compared of each side; an empty key names nobody.
QString CustomerNumberKey(const QString& customerNumber, const CustomerNumberRule& rule);
QString PatientCodeKey(const QString& patientCode, const CustomerNumberRule& rule);

// The rule itself: the number names the code.
bool CustomerNumberNames(const QString& customerNumber, const QString& patientCode,
                         const CustomerNumberRule& rule);

// Every patient's code, looked up by customer number.
class CustomerMatcher {
 public:
  explicit CustomerMatcher(const CustomerNumberRule& rule) : rule_(rule) {}
  void addPatient(std::int32_t patientId, const QString& patientCode);
  // The patients the number names: none, one, or several (a duplicate that
  // names nobody for sure).
  QList<std::int32_t> patientsNamedBy(const QString& customerNumber) const;

 private:
  CustomerNumberRule rule_;
  QHash<QString, QList<std::int32_t>> patientsByKey_;
};
