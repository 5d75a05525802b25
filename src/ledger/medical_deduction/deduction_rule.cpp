/*
 * Decides how much of one settled row counts toward the deduction, from its service class, claim
 * type and provider setting. It works on values alone, without a database; deduction_settings.cpp
 * gathers the DeductionCase it judges.
 */
#include "ledger/medical_deduction/deduction_rule.h"

#include "core/claim_type.h"

QString ServiceClassText(ServiceClass serviceClass) {
  switch (serviceClass) {
    case ServiceClass::Medical: return QStringLiteral("医療系");
    case ServiceClass::Welfare: return QStringLiteral("福祉系");
    case ServiceClass::Excluded: return QStringLiteral("対象外");
    case ServiceClass::Facility: return QStringLiteral("老健・医療院");
    case ServiceClass::NursingHome: return QStringLiteral("特養");
    case ServiceClass::Unset: break;
  }
  return QStringLiteral("未設定");
}

ServiceClass ServiceClassFromNumber(int number) {
  // Searching the list instead of casting keeps unknown numbers out of the enum; a new class must
  // be added to kServiceClasses to be readable.
  for (ServiceClass c : kServiceClasses)
    if (static_cast<int>(c) == number) return c;
  return ServiceClass::Unset;
}

bool SelfPayCountsByDefault(ServiceClass serviceClass) {
  return serviceClass == ServiceClass::Facility || serviceClass == ServiceClass::NursingHome;
}

namespace {

// Half, rounded toward minus infinity to the yen: a refund's half lowers
// by no less than the bill's half added.
Money HalfToYen(Money amount) {
  // Dividing by two yen's worth of units halves and drops the fraction at once. Division truncates
  // toward zero, so a negative remainder takes one more yen off: 1,001 gives 500, -1,001 gives
  // -501.
  const std::int64_t step = 2 * Money::kScale;
  std::int64_t yen = amount.units() / step;
  if (amount.units() % step < 0) --yen;
  return Money::fromYen(yen);
}

}  // namespace

Money DeductibleAmount(const DeductionCase& row) {
  const bool care = row.claimType == kClaimTypeCare;
  const bool selfPay = row.claimType == kClaimTypeSelfPay;
  switch (row.serviceClass) {
    case ServiceClass::Medical:
    case ServiceClass::Facility:
      if (care || (selfPay && row.selfPayCounts)) return row.amount;
      return Money();
    case ServiceClass::Welfare:
      return care && row.planIncludesMedical ? row.amount : Money();
    case ServiceClass::NursingHome:
      if (care || (selfPay && row.selfPayCounts)) return HalfToYen(row.amount);
      return Money();
    case ServiceClass::Excluded:
    case ServiceClass::Unset:
      break;
  }
  return Money();
}
