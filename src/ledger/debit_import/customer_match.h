#pragma once
// Which patient a debit result's 顧客番号 (customer number) names.  The
// number is looked up in three places, and the first that names anyone
// decides:
//  1. the request logged for the debit date: the number the program sent
//     for each patient;
//  2. the 顧客番号 of the accounts in force (the patient code for an account
//     that gives none);
//  3. the patient codes, by the configured rule.
// The program writes a number right-aligned with zeros and banks give it
// back padded with zeros or blanks, so the first two places compare it
// without blanks and leading zeros.  The rule on the codes is a setting:
//  - by default the code and the number are compared without blanks and
//    leading zeros (code 0012 is named by 00000000000000000012);
//  - or the code is the number's last N characters as they stand.
// A number that names several patients in the place that decides names
// nobody for sure.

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

// Every patient's numbers, looked up by customer number.
class CustomerMatcher {
 public:
  explicit CustomerMatcher(const CustomerNumberRule& rule) : rule_(rule) {}
  // The number the logged request sent for the patient.
  void addRequested(std::int32_t patientId, const QString& customerNumber);
  // The number the patient's account in force gives the bank.
  void addAccount(std::int32_t patientId, const QString& customerNumber);
  void addPatient(std::int32_t patientId, const QString& patientCode);
  // The patients the number names: none, one, or several (a duplicate that
  // names nobody for sure).
  QList<std::int32_t> patientsNamedBy(const QString& customerNumber) const;

 private:
  using PatientsByKey = QHash<QString, QList<std::int32_t>>;
  static void add(PatientsByKey& patients, const QString& key, std::int32_t patientId);

  CustomerNumberRule rule_;
  PatientsByKey requested_;
  PatientsByKey accounts_;
  PatientsByKey patientsByKey_;
};
