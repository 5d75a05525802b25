#pragma once
// 医療費控除: how much of what a payment settled counts.  By the class of the
// provider's service (set per provider in 医療費控除の設定):
//
//   医療系         the care share in full; its self-paid rows (meals and
//                  stay of 通所リハ and 短期入所療養介護) when the provider's
//                  自費 box says so
//   福祉系         the care share in full, only in a service month whose
//                  care plan includes a 医療系 service (the patient's
//                  setting, or a bill of a 医療系 provider for the same
//                  service month); self-paid rows never
//   対象外         nothing
//   老健・医療院   the care share and the self-paid rows (食費, 居住費) in full
//   特養           half of the care share and the self-paid rows
//   未設定         nothing, and the run names the provider
//
// Rows typed by hand (その他: 日常生活費, special rooms or meals) never
// count.  A negative row (a refund, 高額介護サービス費 paid back) lowers what
// counts by the same rule (by half for 特養).  Halves are rounded down to
// the yen, line by line.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/money.h"

enum class ServiceClass {
  Unset = 0,     // 未設定
  Medical = 1,   // 医療系
  Welfare = 2,   // 福祉系
  Excluded = 3,  // 対象外
  Facility = 4,  // 老健・医療院
  NursingHome = 5,  // 特養
};

inline constexpr ServiceClass kServiceClasses[] = {
    ServiceClass::Unset,    ServiceClass::Medical,  ServiceClass::Welfare,
    ServiceClass::Excluded, ServiceClass::Facility, ServiceClass::NursingHome};

QString ServiceClassText(ServiceClass serviceClass);
// The class of a stored number; an unknown one reads as 未設定.
ServiceClass ServiceClassFromNumber(int number);

// Whether a class's self-paid rows count when the provider's box was never
// set: yes for the two facility classes, no for the others (a 医療系
// provider of 通所リハ or 短期入所療養介護 ticks it).
bool SelfPayCountsByDefault(ServiceClass serviceClass);

// What the rule needs to know of one settled row.
struct DeductionCase {
  ServiceClass serviceClass = ServiceClass::Unset;
  bool selfPayCounts = false;  // the provider's 自費 box (or its class's default)
  int claimType = 0;
  // For 福祉系: the patient's care plan includes a 医療系 service in the
  // row's service month, or a 医療系 provider billed the patient for it.
  bool planIncludesMedical = false;
  Money amount;  // the part of the row the payment settled
};

// The part of the settled amount that counts (医療費控除の対象となる金額).
Money DeductibleAmount(const DeductionCase& row);
