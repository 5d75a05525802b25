#include "screens/common/patient_text.h"

#include "ledger/money.h"

QString PatientFullName(const QString& familyName, const QString& firstName) {
  return familyName + QChar(0x3000) + firstName;
}

QString PatientSexText(const QString& code) {
  const Money value = LeadingNumber(code);
  if (value == Money::fromYen(1)) return "男";
  if (value == Money::fromYen(2)) return "女";
  return {};
}
