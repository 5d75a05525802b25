#pragma once
// The 医療費控除 settings the office shares, kept in the program's tables
// HOSEIKYU_PROVIDER_CLASS and HOSEIKYU_CARE_PLAN: each provider's service
// class and 自費 box, each patient's care-plan office and the months in which
// the plan includes a 医療系 service.  Read together for a run as the
// context the deduction rule (deduction_rule.h) is applied in.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ledger/allocation/payment_settlements.h"
#include "ledger/medical_deduction/deduction_rule.h"

class Db;

struct ProviderDeductionSetting {
  QString providerId;
  QString providerName;  // from PROVIDER; empty when gone
  ServiceClass serviceClass = ServiceClass::Unset;
  std::optional<bool> selfPayCounts;  // nothing: the class's default

  bool selfPayCountsNow() const {
    return selfPayCounts.value_or(SelfPayCountsByDefault(serviceClass));
  }
};

struct CarePlanSetting {
  std::int32_t patientId = 0;
  QString patientCode;
  QString patientName;
  QString planOffice;  // 居宅介護支援事業者名
  QDate medicalFrom;   // first month the plan includes a 医療系 service; null: none
  QDate medicalUntil;  // last such month; null: open

  bool includesMedical(const QDate& serviceMonth) const;
};

// Every provider of the billing product (and every one with a stored
// setting), by id; those never set are 未設定.  Throws DbError.
QList<ProviderDeductionSetting> ReadProviderDeductionSettings(Db& db);
// Stores the providers' settings in one transaction.  Throws DbError.
void SaveProviderDeductionSettings(Db& db, const QList<ProviderDeductionSetting>& settings);

// Every listed patient in the lists' order with the stored plan, if any.
// Throws DbError.
QList<CarePlanSetting> ReadCarePlanSettings(Db& db);
// Stores the patients' plans in one transaction; a plan with nothing in it
// is removed.  Throws DbError.
void SaveCarePlanSettings(Db& db, const QList<CarePlanSetting>& plans);

// Both in one transaction, as the settings screen stores them.  Throws
// DbError; then nothing is stored.
void SaveDeductionSettings(Db& db, const QList<ProviderDeductionSetting>& providers,
                           const QList<CarePlanSetting>& plans);

// Everything a run applies the rule with.
struct DeductionContext {
  QHash<QString, ProviderDeductionSetting> providers;
  QHash<std::int32_t, CarePlanSetting> plans;
  // (patient, service month) a 医療系 provider billed.
  QSet<QPair<std::int32_t, QDate>> medicalMonths;
};
// For the rows that `payments` settled: the months a 医療系 provider billed
// are read for their service months only, and with `patientIds` the plans
// and months of those patients only (nothing: every patient's).  Throws
// DbError.
DeductionContext ReadDeductionContext(
    Db& db, const QList<PaymentSettlement>& payments,
    const std::optional<QList<std::int32_t>>& patientIds = std::nullopt);

// The part of a settled row that counts; a row of a provider that is
// 未設定 counts nothing and adds the provider to `unset` (once).
Money DeductibleOfRow(const DeductionContext& context, std::int32_t patientId,
                      const SettledRow& row, QStringList* unset);
// The class of a row's provider.
ServiceClass ClassOfRow(const DeductionContext& context, const SettledRow& row);

// The warning a run gives when it met providers without a class; empty
// when there were none.
QString UnsetProvidersWarning(const QStringList& providers);
