/*
 * Stores the deduction settings of providers and patients, and applies them to the rows that
 * payments settled. For a run, ReadDeductionContext loads the settings and the months with medical
 * care bills once; DeductibleOfRow then judges row after row from that context without touching
 * the database. It also collects the providers that have no class yet, which UnsetProvidersWarning
 * turns into a message.
 */
#include "ledger/medical_deduction/deduction_settings.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/billing_month.h"
#include "core/claim_type.h"
#include "core/patient_names.h"
#include "db/database.h"
#include "ledger/common/patient_filter.h"
#include "ledger/patients/patients.h"

bool CarePlanSetting::includesMedical(const QDate& serviceMonth) const {
  // Without a valid start the plan never includes a medical service, whatever its end says.
  if (!medicalFrom.isValid() || !serviceMonth.isValid()) return false;
  // Whole months are compared and both ends count: a start of 10 May includes all of May. An
  // invalid end leaves the plan open.
  const QDate month = MonthStart(serviceMonth);
  if (month < MonthStart(medicalFrom)) return false;
  return !medicalUntil.isValid() || month <= MonthStart(medicalUntil);
}

QList<ProviderDeductionSetting> ReadProviderDeductionSettings(Db& db) {
  // The first select lists all providers, with NULLs for those never classified; the second adds
  // stored classes whose provider is gone from PROVIDER, so their settings are not lost from view.
  // The sort is by position because it applies to the union as a whole.
  QSqlQuery q = db.query(
      "SELECT V.PROVIDER_ID, V.PROVIDER_NAME, C.SERVICE_CLASS, C.SELF_PAY_COUNTS"
      " FROM PROVIDER V LEFT JOIN HOSEIKYU_PROVIDER_CLASS C ON C.PROVIDER_ID=V.PROVIDER_ID"
      " UNION ALL SELECT C.PROVIDER_ID, NULL, C.SERVICE_CLASS, C.SELF_PAY_COUNTS"
      " FROM HOSEIKYU_PROVIDER_CLASS C"
      " WHERE NOT EXISTS (SELECT 1 FROM PROVIDER V WHERE V.PROVIDER_ID=C.PROVIDER_ID)"
      " ORDER BY 1");
  QList<ProviderDeductionSetting> settings;
  while (q.next()) {
    ProviderDeductionSetting s;
    s.providerId = q.value(0).toString().trimmed();
    s.providerName = q.value(1).toString().trimmed();
    // A provider without a class row gives NULL, which toInt() turns into 0, the number of Unset.
    s.serviceClass = ServiceClassFromNumber(q.value(2).toInt());
    // NULL leaves the optional empty, which keeps "never set" apart from a stored no.
    if (!q.value(3).isNull()) s.selfPayCounts = q.value(3).toInt() != 0;
    settings << s;
  }
  CheckQuery(q);
  return settings;
}

namespace {

void WriteProviderSettings(Db& write, const QList<ProviderDeductionSetting>& settings) {
  // Writes just the providers in the list; rows of others stay as stored. A box never set goes
  // back as a typed NULL, so saving does not turn a default into a choice.
  for (const ProviderDeductionSetting& s : settings)
    write.execPrepared(
        "UPDATE OR INSERT INTO HOSEIKYU_PROVIDER_CLASS (PROVIDER_ID, SERVICE_CLASS,"
        " SELF_PAY_COUNTS) VALUES (?, ?, ?) MATCHING (PROVIDER_ID)",
        {s.providerId, static_cast<int>(s.serviceClass),
         s.selfPayCounts ? QVariant(*s.selfPayCounts ? 1 : 0)
                         : QVariant(QMetaType::fromType<int>())});
}

void WriteCarePlans(Db& write, const QList<CarePlanSetting>& plans) {
  const QVariant noDate(QMetaType::fromType<QDate>());
  for (const CarePlanSetting& p : plans) {
    // With neither an office nor a start there is nothing to keep, so the row is deleted even if
    // an end date is set.
    if (p.planOffice.trimmed().isEmpty() && !p.medicalFrom.isValid()) {
      write.execPrepared("DELETE FROM HOSEIKYU_CARE_PLAN WHERE PATIENT_ID=?", {p.patientId});
      continue;
    }
    // Dates are stored as the first of their month, matching the whole-month comparison in
    // includesMedical.
    write.execPrepared(
        "UPDATE OR INSERT INTO HOSEIKYU_CARE_PLAN (PATIENT_ID, PLAN_OFFICE, MEDICAL_FROM,"
        " MEDICAL_UNTIL) VALUES (?, ?, ?, ?) MATCHING (PATIENT_ID)",
        {p.patientId, p.planOffice.trimmed(),
         p.medicalFrom.isValid() ? QVariant(MonthStart(p.medicalFrom)) : noDate,
         p.medicalUntil.isValid() ? QVariant(MonthStart(p.medicalUntil)) : noDate});
  }
}

}  // namespace

void SaveProviderDeductionSettings(Db& db, const QList<ProviderDeductionSetting>& settings) {
  RunWrite(db, [&](Db& write) { WriteProviderSettings(write, settings); });
}

QList<CarePlanSetting> ReadCarePlanSettings(Db& db) {
  // The LEFT JOIN lists patients without a stored plan too, with an empty office and invalid
  // dates, so a plan can be entered for them.
  QSqlQuery q = db.query(PatientSelectSql(
      PatientScope::Listed, ", C.PLAN_OFFICE, C.MEDICAL_FROM, C.MEDICAL_UNTIL",
      " LEFT JOIN HOSEIKYU_CARE_PLAN C ON C.PATIENT_ID=P.PATIENT_ID"));
  QList<CarePlanSetting> plans;
  while (q.next()) {
    const PatientRecord patient = PatientFromQuery(q);
    CarePlanSetting plan;
    plan.patientId = patient.id;
    plan.patientCode = patient.code.trimmed();
    plan.patientName = PatientFullName(patient.familyName.trimmed(), patient.firstName.trimmed());
    // The three extra columns follow the patient's own, hence the offset from kPatientColumns;
    // their order must match the select above.
    plan.planOffice = q.value(kPatientColumns).toString();
    plan.medicalFrom = q.value(kPatientColumns + 1).toDate();
    plan.medicalUntil = q.value(kPatientColumns + 2).toDate();
    plans << plan;
  }
  CheckQuery(q);
  return plans;
}

void SaveCarePlanSettings(Db& db, const QList<CarePlanSetting>& plans) {
  RunWrite(db, [&](Db& write) { WriteCarePlans(write, plans); });
}

void SaveDeductionSettings(Db& db, const QList<ProviderDeductionSetting>& providers,
                           const QList<CarePlanSetting>& plans) {
  // Both lists go through a single RunWrite, so they are saved as one write instead of two that
  // could end differently.
  RunWrite(db, [&](Db& write) {
    WriteProviderSettings(write, providers);
    WriteCarePlans(write, plans);
  });
}

namespace {

// The first and the last service month of the rows the payments settled;
// none when no row has one.
std::optional<std::pair<QDate, QDate>> ServiceMonthSpan(const QList<PaymentSettlement>& payments) {
  std::optional<std::pair<QDate, QDate>> span;
  for (const PaymentSettlement& payment : payments)
    for (const SettledDebt& debt : payment.settled)
      for (const SettledRow& row : debt.rows) {
        // Rows without a service month must not enter the span, since an invalid date compares
        // lower than real ones. Rows of March and January give January to March.
        if (!row.serviceMonth.isValid()) continue;
        if (!span) span.emplace(row.serviceMonth, row.serviceMonth);
        span->first = std::min(span->first, row.serviceMonth);
        span->second = std::max(span->second, row.serviceMonth);
      }
  return span;
}

}  // namespace

DeductionContext ReadDeductionContext(Db& db, const QList<PaymentSettlement>& payments,
                                      const std::optional<QList<std::int32_t>>& patientIds) {
  DeductionContext context;
  for (const ProviderDeductionSetting& s : ReadProviderDeductionSettings(db))
    context.providers.insert(s.providerId, s);
  // One filter serves both queries below; each call to condition() gets the value list of its own
  // query to fill.
  const PatientIdFilter patients(patientIds);
  QVariantList planValues;
  const QString planPatients = patients.condition("PATIENT_ID", planValues);
  QSqlQuery plans = db.query(
      "SELECT PATIENT_ID, PLAN_OFFICE, MEDICAL_FROM, MEDICAL_UNTIL FROM HOSEIKYU_CARE_PLAN" +
          (planPatients.isEmpty() ? QString() : " WHERE" + planPatients.mid(4)),
      planValues);
  while (plans.next()) {
    CarePlanSetting plan;
    plan.patientId = plans.value(0).toInt();
    plan.planOffice = plans.value(1).toString().trimmed();
    plan.medicalFrom = plans.value(2).toDate();
    plan.medicalUntil = plans.value(3).toDate();
    context.plans.insert(plan.patientId, plan);
  }
  CheckQuery(plans);
  // Only a settled row's own service month is ever looked up.
  const auto span = ServiceMonthSpan(payments);
  // With no service month among the settled rows there is nothing to look up, so medicalMonths
  // stays empty and the bills are not read.
  if (!span) return context;
  // The two dates go in first because their placeholders stand before the patient condition in the
  // statement. The upper bound is excluded: if the last month is dated 1 May, bills up to 31 May
  // are read.
  QVariantList medicalValues{span->first, AddMonths(span->second, 1)};
  const QString medicalPatients = patients.condition("S.PATIENT_ID", medicalValues);
  // The inner join drops bills of providers without a stored class. Only care bills count as proof
  // of a medical service; a self-paid one alone does not.
  QSqlQuery medical = db.query(
      "SELECT DISTINCT S.PATIENT_ID, S.TARGET_DATE FROM SEIKYU S"
      " JOIN HOSEIKYU_PROVIDER_CLASS C ON C.PROVIDER_ID=S.PROVIDER_ID"
      " WHERE C.SERVICE_CLASS=" + QString::number(static_cast<int>(ServiceClass::Medical)) +
      " AND S.CLAIM_TYPE=" + QString::number(kClaimTypeCare) +
      " AND S.TARGET_DATE>=? AND S.TARGET_DATE<?" + medicalPatients,
      medicalValues);
  while (medical.next())
    context.medicalMonths.insert({medical.value(0).toInt(), MonthStart(medical.value(1).toDate())});
  CheckQuery(medical);
  return context;
}

ServiceClass ClassOfRow(const DeductionContext& context, const SettledRow& row) {
  const auto it = context.providers.constFind(row.providerId);
  return it == context.providers.cend() ? ServiceClass::Unset : it->serviceClass;
}

Money DeductibleOfRow(const DeductionContext& context, std::int32_t patientId,
                      const SettledRow& row, QStringList* unset) {
  const auto it = context.providers.constFind(row.providerId);
  DeductionCase c;
  c.claimType = row.claimType;
  c.amount = row.amount;
  // A provider missing from the context leaves the defaults in place: class Unset, which counts
  // nothing.
  if (it != context.providers.cend()) {
    c.serviceClass = it->serviceClass;
    c.selfPayCounts = it->selfPayCountsNow();
  }
  // Rows typed by hand count for no class, so they are no reason to ask for one. Callers that need
  // no list pass null.
  if (c.serviceClass == ServiceClass::Unset && row.claimType != kClaimTypeByHand && unset) {
    const QString name = row.providerName.isEmpty()
                             ? row.providerId
                             : QStringLiteral("%1 %2").arg(row.providerId, row.providerName);
    // Keeps a provider with many settled rows from being named more than once.
    if (!unset->contains(name)) *unset << name;
  }
  // DeductibleAmount reads this flag for Welfare alone, so the lookups are skipped for other
  // classes.
  if (c.serviceClass == ServiceClass::Welfare) {
    const auto plan = context.plans.constFind(patientId);
    // Either source is enough. If the patient's plan starts in June but a medical provider billed
    // care for May, a Welfare care row of May still counts in full.
    c.planIncludesMedical =
        (plan != context.plans.cend() && plan->includesMedical(row.serviceMonth)) ||
        context.medicalMonths.contains({patientId, row.serviceMonth});
  }
  return DeductibleAmount(c);
}

QString UnsetProvidersWarning(const QStringList& providers) {
  // An empty text means there is nothing to warn about.
  if (providers.isEmpty()) return QString();
  return QStringLiteral("医療費控除の区分が未設定の事業所があります。その請求は対象額に数えていません"
                        " (%1)。請求書発行の「医療費控除の設定」で設定してください。")
      .arg(providers.join(QStringLiteral(", ")));
}
