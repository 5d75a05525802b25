// 医療費控除: what of a settled row counts, class by class, and the office's
// settings kept on the real server.
#include <gtest/gtest.h>

#include "core/claim_type.h"
#include "ledger/medical_deduction/deduction_settings.h"
#include "ledger_fixture.h"
#include "money_helpers.h"

// Runs one row of figures at a time through DeductibleAmount. The halves round down, not towards
// zero: 25001 / 2 = 12500.5 counts as 12500, and the refund -3001 / 2 = -1500.5 counts as -1501. A
// change to plain integer division would still pass the first but give -1500 for the second.
TEST(DeductionRuleTest, EveryClassCountsAsTheRulesSay) {
  struct Case {
    const char* what;
    ServiceClass serviceClass;
    // Matters for self-pay rows alone: 医療系 care counts in full without the tick, while 福祉系
    // self-pay stays at 0 with it.
    bool selfPayCounts;
    int claimType;
    // Decides care rows of 福祉系: the same 6000 counts in full with it and as 0 without. 対象外 and 未設定
    // stay at 0 even when it is set.
    bool planIncludesMedical;
    // Signed, since a refund comes as a negative amount and has to lower the deduction by the
    // share its class would have added.
    std::int64_t amount;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"医療系: care share in full", ServiceClass::Medical, false, kClaimTypeCare, false, 4321, 4321},
      {"医療系: self-pay not ticked", ServiceClass::Medical, false, kClaimTypeSelfPay, false, 1500, 0},
      {"医療系 通所リハ: meals ticked", ServiceClass::Medical, true, kClaimTypeSelfPay, false, 1500, 1500},
      {"福祉系 with a 医療系 plan", ServiceClass::Welfare, false, kClaimTypeCare, true, 6000, 6000},
      {"福祉系 without a plan", ServiceClass::Welfare, false, kClaimTypeCare, false, 6000, 0},
      {"福祉系: meals never", ServiceClass::Welfare, true, kClaimTypeSelfPay, true, 800, 0},
      {"対象外", ServiceClass::Excluded, true, kClaimTypeCare, true, 9000, 0},
      {"老健・医療院: care", ServiceClass::Facility, true, kClaimTypeCare, false, 25000, 25000},
      {"老健・医療院: 食費・居住費", ServiceClass::Facility, true, kClaimTypeSelfPay, false, 40000, 40000},
      {"特養: half of care", ServiceClass::NursingHome, true, kClaimTypeCare, false, 25001, 12500},
      {"特養: half of 食費・居住費", ServiceClass::NursingHome, true, kClaimTypeSelfPay, false, 41000, 20500},
      {"特養: a refund lowers by half", ServiceClass::NursingHome, true, kClaimTypeCare, false, -3001, -1501},
      {"未設定 counts nothing", ServiceClass::Unset, true, kClaimTypeCare, true, 7000, 0},
      {"日常生活費 typed by hand never", ServiceClass::Facility, true, kClaimTypeByHand, true, 3000, 0},
      {"a refund of 医療系 lowers in full", ServiceClass::Medical, false, kClaimTypeCare, false, -700, -700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DeductibleAmount({.serviceClass = c.serviceClass,
                                .selfPayCounts = c.selfPayCounts,
                                .claimType = c.claimType,
                                .planIncludesMedical = c.planIncludesMedical,
                                .amount = yen(c.amount)}),
              yen(c.expected));
  }
}

// Goes through kServiceClasses, so a class added to that list is expected to default to false
// until the condition here names it.
TEST(DeductionRuleTest, SelfPayCountsByDefaultOnlyForTheFacilities) {
  for (ServiceClass c : kServiceClasses)
    EXPECT_EQ(SelfPayCountsByDefault(c),
              c == ServiceClass::Facility || c == ServiceClass::NursingHome)
        << ServiceClassText(c).toStdString();
}

class DeductionSettingsTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    // Starts from the three providers below and nothing else, because the tests compare exact
    // counts of providers and plans.
    for (const char* table : {"HOSEIKYU_PROVIDER_CLASS", "HOSEIKYU_CARE_PLAN", "PROVIDER"})
      exec(QString("DELETE FROM ") + table);
    // No class is stored here. Each test saves the classes it needs, and a provider it leaves out
    // stays 未設定.
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('M1', 'あおば訪問看護')");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('W1', 'ひまわりデイ')");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('X1', 'みどり福祉用具')");
  }

  // Rows share one billedRowId and have no provider name, so they differ by provider, month, claim
  // type and amount alone.
  static SettledRow row(const QString& provider, QDate serviceMonth, int claimType,
                        std::int64_t amount) {
    return {.billedRowId = 1, .serviceMonth = serviceMonth, .claimType = claimType,
            .providerId = provider, .providerName = QString(), .remarks = QString(),
            .amount = yen(amount)};
  }
};

TEST_F(DeductionSettingsTest, SettingsAreStoredAndReadBack) {
  // With no class stored yet, the read still lists each provider, as Unset.
  QList<ProviderDeductionSetting> providers = ReadProviderDeductionSettings(*db_);
  ASSERT_EQ(providers.size(), 3);
  for (const ProviderDeductionSetting& p : providers) {
    EXPECT_EQ(p.serviceClass, ServiceClass::Unset);
    // An absent choice is kept apart from a stored false, so that a provider nobody decided on is
    // not taken for one with self-pay refused.
    EXPECT_FALSE(p.selfPayCounts.has_value());
  }
  providers[0].serviceClass = ServiceClass::Medical;
  providers[0].selfPayCounts = true;
  providers[1].serviceClass = ServiceClass::Welfare;
  SaveProviderDeductionSettings(*db_, providers);
  providers = ReadProviderDeductionSettings(*db_);
  EXPECT_EQ(providers[0].providerName, "あおば訪問看護");
  EXPECT_EQ(providers[0].serviceClass, ServiceClass::Medical);
  // Comparing the optional with true holds only when a value is present and is true, so an absent
  // choice fails here as well.
  EXPECT_EQ(providers[0].selfPayCounts, true);
  EXPECT_EQ(providers[1].serviceClass, ServiceClass::Welfare);
  EXPECT_FALSE(providers[1].selfPayCounts.has_value());
  EXPECT_EQ(providers[2].serviceClass, ServiceClass::Unset);

  addPatient({.id = 1, .familyName = "高橋", .firstName = QString("一郎")});
  // The patient is listed although no plan is stored, which gives the test an entry to fill in.
  QList<CarePlanSetting> plans = ReadCarePlanSettings(*db_);
  ASSERT_EQ(plans.size(), 1);
  // ㈱ and ～ are characters that Japanese encodings map in differing ways, so the name shows
  // whether text survives the trip to the server and back.
  plans[0].planOffice = "㈱ほのか居宅介護支援～本店";
  // A day within the month is given on purpose: plans go by whole months, so 15 April is read back
  // as 1 April.
  plans[0].medicalFrom = QDate(2026, 4, 15);
  SaveCarePlanSettings(*db_, plans);
  plans = ReadCarePlanSettings(*db_);
  EXPECT_EQ(plans[0].planOffice, "㈱ほのか居宅介護支援～本店");
  EXPECT_EQ(plans[0].medicalFrom, QDate(2026, 4, 1));
  // No last month was given, and the plan must come back open-ended instead of with some
  // substitute date.
  EXPECT_FALSE(plans[0].medicalUntil.isValid());
  // Emptied, the plan is gone.
  plans[0].planOffice.clear();
  plans[0].medicalFrom = QDate();
  SaveCarePlanSettings(*db_, plans);
  // Counts in the table itself, since ReadCarePlanSettings also lists a patient who has no plan.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_CARE_PLAN"), (QList<QStringList>{{"0"}}));
}

// A 福祉系 row counts in a month of the plan, or in a month a 医療系
// provider billed the patient; never otherwise.  未設定 rows name the
// provider.
TEST_F(DeductionSettingsTest, WelfareRowsCountWithAPlanOrAMedicalBillOfTheMonth) {
  addPatient({.id = 1});
  addPatient({.id = 2});
  // X1 is left out, so it remains 未設定 for the checks at the end.
  SaveProviderDeductionSettings(
      *db_, {{.providerId = "M1", .serviceClass = ServiceClass::Medical},
             {.providerId = "W1", .serviceClass = ServiceClass::Welfare}});
  SaveCarePlanSettings(*db_, {{.patientId = 1, .planOffice = "ほのか居宅",
                               .medicalFrom = QDate(2026, 6, 1),
                               .medicalUntil = QDate(2026, 8, 1)}});
  // Patient 2 had 訪問看護 (M1) in September only.
  exec("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,provider_id,"
       "kingaku,remarks) VALUES (1,2,'2026/10/01','2026/09/01',1,'M1',3000,'')");
  struct Case {
    const char* what;
    int patient;
    const char* provider;
    QDate month;
    std::int64_t expected;
  };
  // The month that counts is the bill's target_date, not its claim_date. M1's bill is claimed in
  // October for September, so patient 2's W1 row counts 5000 in September and 0 in October.
  const Case cases[] = {
      {"before the plan's months", 1, "W1", QDate(2026, 5, 1), 0},
      {"the plan's first month", 1, "W1", QDate(2026, 6, 1), 5000},
      {"the plan's last month", 1, "W1", QDate(2026, 8, 1), 5000},
      {"after the plan", 1, "W1", QDate(2026, 9, 1), 0},
      {"no plan, a 医療系 bill that month", 2, "W1", QDate(2026, 9, 1), 5000},
      {"no plan, no 医療系 bill that month", 2, "W1", QDate(2026, 10, 1), 0},
      {"the 医療系 row itself", 2, "M1", QDate(2026, 10, 1), 5000},
  };
  // The context is read for the rows a run's payments settled: here the
  // rows of the cases.
  PaymentSettlement payment;
  // One debt carries the rows of both patients; whose row it is gets passed to DeductibleOfRow
  // separately.
  SettledDebt debt;
  for (const Case& c : cases) debt.rows << row(c.provider, c.month, kClaimTypeCare, 5000);
  payment.settled << debt;
  // DeductibleOfRow takes no database, so what it needs to know of plans and bills has to be in
  // the context by now.
  const DeductionContext context = ReadDeductionContext(*db_, {payment});
  QStringList unset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DeductibleOfRow(context, c.patient, row(c.provider, c.month, kClaimTypeCare, 5000),
                              &unset),
              yen(c.expected));
  }
  // M1 and W1 both have a class, so even the rows that counted 0 must not have been reported as
  // 未設定.
  EXPECT_TRUE(unset.isEmpty());
  // June lies within patient 1's plan, so the 0 comes from the missing class and not from a
  // missing plan.
  EXPECT_EQ(DeductibleOfRow(context, 1, row("X1", QDate(2026, 6, 1), kClaimTypeCare, 5000), &unset),
            Money());
  EXPECT_EQ(DeductibleOfRow(context, 1, row("X1", QDate(2026, 7, 1), kClaimTypeCare, 5000), &unset),
            Money());
  // Two rows of X1 were asked about, yet the provider is listed once.
  EXPECT_EQ(unset, QStringList{"X1"});
  EXPECT_TRUE(UnsetProvidersWarning(unset).contains("X1"));
}
