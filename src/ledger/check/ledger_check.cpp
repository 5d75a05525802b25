/*
 * Builds a server-side check that visits a patient's months, compares each stored balance row with
 * the month's sums and the balance carried in, and returns one row per broken rule. The public
 * searches all go through findBreaks, which runs the walk, turns its rows into LedgerBreak values
 * and sorts them. The SQL text and the C++ reader share a fixed column order and the numeric
 * values of LedgerRule, so these must change together. The summary and the patient labels work on
 * results already read and prepare them for display.
 */
#include "ledger/check/ledger_check.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <tuple>

#include "db/database.h"
#include "core/progress.h"
#include "ledger/balances/balance_chain_sql.h"
#include "ledger/check/ledger_walk_sql.h"
#include "ledger/patients/patients.h"

namespace {

// Every break as a row: patient, date, rule, stored and expected amounts
// as exact text.  The balance a month should carry is worked out by the
// chain step (balance_chain_sql.h), from the row as stored, its NULL amounts
// counting as 0, or, for a month without a row, from the balance carried in
// and the month's sums.
LedgerWalk breaksWalk() {
  LedgerWalk walk;
  walk.returns =
      "out_patient INTEGER, out_date DATE, out_rule SMALLINT, out_stored VARCHAR(32),"
      " out_expected VARCHAR(32)";
  walk.declarations = BalanceChainDeclarations();
  // The stored and expected arguments are SQL expressions pasted into the block, not values. The
  // BEGIN and END make the assignments and the SUSPEND one statement, so the text can stand
  // directly after an IF or ELSE.
  const auto report = [](LedgerRule rule, const QString& stored, const QString& expected) {
    return QString("BEGIN out_rule = %1; out_stored = %2; out_expected = %3; SUSPEND; END\n")
        .arg(static_cast<int>(rule))
        .arg(stored, expected);
  };
  // A date off the first of the month yields only that break, as all other rules sit in the ELSE
  // branch. The chain starts from the row's own amounts, so a wrong seikyu is reported as
  // BilledSum without also causing a Balance break. With zenzan 1000, seikyu 500, nyukin 300 and
  // kurikoshi 1100, the Balance break has stored 1100 and expected 1200. IS DISTINCT FROM makes a
  // NULL count as different from an amount, where <> would give unknown and skip the report.
  walk.visit = "    out_patient = key_patient;\n    out_date = key_date;\n"
               "    IF (EXTRACT(DAY FROM key_date) <> 1) THEN\n      " +
               report(LedgerRule::NotFirstOfMonth, "NULL", "NULL") +
               "    ELSE\n    BEGIN\n"
               "      chain_date = key_date;\n"
               "      IF (has_row = 1) THEN\n      BEGIN\n"
               "        chain_carry = COALESCE(row_zenzan, 0);\n"
               "        chain_seikyu = COALESCE(row_seikyu, 0);\n"
               "        chain_nyukin = COALESCE(row_nyukin, 0);\n"
               "      END\n      ELSE\n      BEGIN\n"
               "        chain_carry = COALESCE(earlier_kurikoshi, 0);\n"
               "        chain_seikyu = billed;\n"
               "        chain_nyukin = paid;\n"
               "      END\n" +
               BalanceChainStep() +
               "      IF (has_row = 0) THEN\n        " +
               report(LedgerRule::MissingRow, "NULL", "new_kurikoshi") +
               "      ELSE\n      BEGIN\n"
               "        IF (row_seikyu IS DISTINCT FROM billed) THEN\n          " +
               report(LedgerRule::BilledSum, "row_seikyu", "billed") +
               "        IF (row_nyukin IS DISTINCT FROM paid) THEN\n          " +
               report(LedgerRule::PaidSum, "row_nyukin", "paid") +
               "        IF (earlier_row = 0 AND row_zenzan IS NULL) THEN\n          " +
               report(LedgerRule::PreviousBalance, "NULL", "0") +
               "        IF (earlier_row = 1 AND row_zenzan IS DISTINCT FROM COALESCE(earlier_kurikoshi, 0)) THEN\n          " +
               report(LedgerRule::PreviousBalance, "row_zenzan", "COALESCE(earlier_kurikoshi, 0)") +
               "        IF (row_kurikoshi IS DISTINCT FROM new_kurikoshi) THEN\n          " +
               report(LedgerRule::Balance, "row_kurikoshi", "new_kurikoshi") +
               "      END\n    END\n";
  return walk;
}

std::vector<LedgerBreak> findBreaks(Db& db, std::optional<std::int32_t> patientId,
                                    Progress* progress, bool mayCancel) {
  std::vector<LedgerBreak> breaks;
  // The column indexes follow the order of walk.returns in breaksWalk.
  RunLedgerWalk(db, breaksWalk(), patientId, progress, mayCancel, [&](const QSqlQuery& q) {
    breaks.push_back({q.value(0).toInt(), q.value(1).toDate(),
                      static_cast<LedgerRule>(q.value(2).toInt()), MoneyFromField(q.value(3)),
                      MoneyFromField(q.value(4))});
  });
  // The order is patient, date, then rule number; the amounts take no part in it.
  std::sort(breaks.begin(), breaks.end(), [](const LedgerBreak& a, const LedgerBreak& b) {
    return std::tuple(a.patientId, a.claimDate, static_cast<int>(a.rule)) <
           std::tuple(b.patientId, b.claimDate, static_cast<int>(b.rule));
  });
  return breaks;
}

}  // namespace

QString LedgerRuleText(LedgerRule rule) {
  switch (rule) {
    case LedgerRule::BilledSum: return "請求額が請求明細の合計と違う";
    case LedgerRule::PaidSum: return "入金額が入金の合計と違う";
    case LedgerRule::PreviousBalance: return "前月残高が前の月の繰越額と違う";
    case LedgerRule::Balance: return "繰越額が前月残高＋請求額－入金額と違う";
    case LedgerRule::MissingRow: return "請求か入金があるのに残高の行がない";
    case LedgerRule::NotFirstOfMonth: return "月の1日でない日付の行";
  }
  // Reached only for a value outside the enumerators, such as a number cast to LedgerRule.
  return QString();
}

std::vector<LedgerBreak> FindLedgerBreaks(Db& db, std::optional<std::int32_t> patientId) {
  return findBreaks(db, patientId, nullptr, false);
}

std::vector<LedgerBreak> FindLedgerBreaks(Db& db, Progress& progress, CheckCancel cancel) {
  return findBreaks(db, std::nullopt, &progress, cancel == CheckCancel::Allowed);
}

QStringList LedgerBreakSummary(const std::vector<LedgerBreak>& breaks) {
  if (breaks.empty()) return {"食い違いはありません。"};
  // The map's key order puts the lines in rule order: breaks of rules 4, 1 and 4 give a total of
  // 3, then rule 1 with 1 and rule 4 with 2.
  std::map<int, int> perRule;
  for (const LedgerBreak& b : breaks) ++perRule[static_cast<int>(b.rule)];
  QStringList lines = {QString("食い違い %1 件").arg(breaks.size())};
  for (const auto& [rule, count] : perRule)
    lines << QString("規則%1 %2: %3 件")
                 .arg(rule)
                 .arg(LedgerRuleText(static_cast<LedgerRule>(rule)))
                 .arg(count);
  return lines;
}

std::map<std::int32_t, PatientLabel> ReadPatientLabels(Db& db) {
  std::map<std::int32_t, PatientLabel> labels;
  for (const PatientRecord& patient : ReadPatients(db, PatientScope::All))
    labels[patient.id] = {patient.code.trimmed(), patient.familyName.trimmed(),
                          patient.firstName.trimmed()};
  return labels;
}
