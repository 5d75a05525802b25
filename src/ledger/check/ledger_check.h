#pragma once
// The consistency rules of the ledger: zandaka is derived from seikyu and
// nyukin, and a break is a row (or a missing row) where it is not.  For each
// patient and billing month:
//  1. zandaka.seikyu is the sum of the month's seikyu.kingaku;
//  2. zandaka.nyukin is the sum of the month's nyukin.kingaku;
//  3. zenzan is the kurikoshi of the patient's latest earlier row (a NULL
//     one counting as 0); the earliest row's zenzan is the patient's opening
//     balance and only a NULL there is a break;
//  4. kurikoshi is zenzan + seikyu - nyukin (NULL operands counting as 0);
//  5. a month with seikyu or nyukin rows has a zandaka row;
//  6. a claim_date off the first of a month, in any of the three tables, is
//     reported once per patient and date and checked against nothing else:
//     such rows are never rewritten (the carry-forward passes their balance
//     on as stored).
// A NULL where an amount belongs is a break of its rule.  The check runs on
// the server, the whole ledger in one pass (see LedgerWalkBlock).

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/money.h"

class Db;
class Progress;

enum class LedgerRule {
  BilledSum = 1,
  PaidSum = 2,
  PreviousBalance = 3,
  Balance = 4,
  MissingRow = 5,
  NotFirstOfMonth = 6
};
inline constexpr LedgerRule kAllLedgerRules[] = {
    LedgerRule::BilledSum, LedgerRule::PaidSum,    LedgerRule::PreviousBalance,
    LedgerRule::Balance,   LedgerRule::MissingRow, LedgerRule::NotFirstOfMonth};

// A short Japanese description for screens: "請求額が請求明細の合計と違う".
QString LedgerRuleText(LedgerRule rule);

struct LedgerBreak {
  std::int32_t patientId = 0;
  QDate claimDate;                 // the row's or month's date as stored
  LedgerRule rule = LedgerRule::BilledSum;
  std::optional<Money> stored;     // nothing for a NULL or a missing row
  // Nothing where the rule has no value (rule 6).  For a missing row: the
  // balance it would carry, the stored kurikoshi of the patient's latest
  // earlier row (0 when none) + the month's billed sum - its paid sum.
  std::optional<Money> expected;
  friend bool operator==(const LedgerBreak&, const LedgerBreak&) = default;
};

// Every break of the whole ledger, or of one patient's rows, found set-based
// on the server; ordered by patient, date and rule.  Errors reach the caller
// as DbError.
std::vector<LedgerBreak> FindLedgerBreaks(Db& db,
                                          std::optional<std::int32_t> patientId = std::nullopt);
// Whether a cancel in the progress stops the check.
enum class CheckCancel { Allowed, Ignored };
// The whole ledger's, with `progress` following the patients checked of
// all; when the user cancels, throws WorkCancelled unless `cancel` is
// Ignored.
std::vector<LedgerBreak> FindLedgerBreaks(Db& db, Progress& progress,
                                          CheckCancel cancel = CheckCancel::Allowed);

// The count of breaks, then one line per rule that has any ("規則1 …: 2 件");
// only "食い違いはありません。" when there are none.
QStringList LedgerBreakSummary(const std::vector<LedgerBreak>& breaks);

// How the billing product names a patient, for listing breaks.
struct PatientLabel {
  QString code;
  QString familyName;
  QString firstName;
};
// Every patient of the billing product by id, in one statement.
std::map<std::int32_t, PatientLabel> ReadPatientLabels(Db& db);
