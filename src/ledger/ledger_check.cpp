/*
 * Finds where the stored zandaka rows disagree with the bills, the payments and each other,
 * without changing anything. One statement compares the monthly sums and looks for missing rows,
 * the other follows the balance from row to row. Both let the database pick out the suspicious
 * dates and return stored and expected amounts side by side; addIfBroken then decides which rule
 * failed. FindLedgerBreaks runs both into one list and sorts it by patient, date and rule.
 */
#include "ledger/ledger_check.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <tuple>

#include "db/database.h"

namespace {

// Amounts are read as text: sums over many rows and the column's extremes
// are more than a double holds exactly.
std::optional<Money> exactMoney(const QVariant& value) {
  // NULL stays empty instead of becoming 0, because the rules treat a missing amount and a stored
  // 0 as different.
  if (value.isNull()) return std::nullopt;
  return Money::fromPlainText(value.toString().trimmed());
}

QString patientCondition(std::optional<std::int32_t> patientId) {
  // The statements place this filter inside their inner selects. It keeps or drops a patient's
  // rows as a whole, so sums and previous-row lookups come out the same for one patient as for
  // all.
  return patientId ? " WHERE patient_id = " + QString::number(*patientId) : QString();
}

// Rules 1, 2, 5 and 6: the three tables grouped by patient and date in one
// pass, each group compared with its zandaka row.
QString sumsStatement(const QString& condition) {
  // Each table fills its own columns and leaves NULL in the others, so after grouping MAX picks up
  // the stored amounts and has_row is 0 where zandaka has no row. The typed NULLs in the first
  // select give the union its column types. For a missing row the last column works out the
  // balance it should pass on: with 1,000 carried by the nearest earlier row, 500 billed and 300
  // paid, it is 1,200.
  return R"(SELECT g.patient_id, g.claim_date, g.has_row,
  CAST(g.stored_seikyu AS VARCHAR(32)), CAST(g.stored_nyukin AS VARCHAR(32)),
  CAST(g.billed AS VARCHAR(32)), CAST(g.paid AS VARCHAR(32)),
  CASE WHEN g.has_row = 0 AND EXTRACT(DAY FROM g.claim_date) = 1 THEN
    CAST(COALESCE((SELECT FIRST 1 p.kurikoshi FROM zandaka p
                   WHERE p.patient_id = g.patient_id AND p.claim_date < g.claim_date
                   ORDER BY p.patient_id DESC, p.claim_date DESC), 0)
         + g.billed - g.paid AS VARCHAR(32))
  END
FROM (
  SELECT patient_id, claim_date, SUM(has_row) AS has_row,
    MAX(stored_seikyu) AS stored_seikyu, MAX(stored_nyukin) AS stored_nyukin,
    COALESCE(SUM(billed), 0) AS billed, COALESCE(SUM(paid), 0) AS paid
  FROM (
    SELECT patient_id, claim_date, 0 AS has_row,
      CAST(NULL AS NUMERIC(18,4)) AS stored_seikyu, CAST(NULL AS NUMERIC(18,4)) AS stored_nyukin,
      kingaku AS billed, CAST(NULL AS NUMERIC(18,4)) AS paid
    FROM seikyu)" + condition + R"(
    UNION ALL
    SELECT patient_id, claim_date, 0, NULL, NULL, NULL, kingaku FROM nyukin)" + condition + R"(
    UNION ALL
    SELECT patient_id, claim_date, 1, seikyu, nyukin, NULL, NULL FROM zandaka)" + condition + R"(
  ) u
  GROUP BY patient_id, claim_date
) g
WHERE EXTRACT(DAY FROM g.claim_date) <> 1 OR g.has_row = 0
   OR g.stored_seikyu IS DISTINCT FROM g.billed OR g.stored_nyukin IS DISTINCT FROM g.paid)";
}

// Rules 3 and 4: each zandaka row beside the row before it.
QString chainStatement(const QString& condition) {
  // The first row has nothing before it, so its opening balance is taken as given and is a break
  // only when NULL. Later rows must open with the carry of the row before. The day filter sits
  // outside the window, so a row off the first still counts as a predecessor. The carry is checked
  // against the row's own amounts: after a carry of 500, a row of 700 + 300 - 200 = 800 breaks the
  // opening rule but not the balance rule.
  return R"(SELECT r.patient_id, r.claim_date,
  CAST(r.zenzan AS VARCHAR(32)), CAST(r.kurikoshi AS VARCHAR(32)),
  CAST(CASE WHEN r.place = 1 THEN COALESCE(r.zenzan, 0) ELSE COALESCE(r.previous, 0) END
       AS VARCHAR(32)),
  CAST(COALESCE(r.zenzan, 0) + COALESCE(r.seikyu, 0) - COALESCE(r.nyukin, 0) AS VARCHAR(32))
FROM (
  SELECT z.patient_id, z.claim_date, z.zenzan, z.seikyu, z.nyukin, z.kurikoshi,
    LAG(z.kurikoshi) OVER (PARTITION BY z.patient_id ORDER BY z.claim_date) AS previous,
    ROW_NUMBER() OVER (PARTITION BY z.patient_id ORDER BY z.claim_date) AS place
  FROM zandaka z)" + condition + R"(
) r
WHERE EXTRACT(DAY FROM r.claim_date) = 1
  AND ((r.place = 1 AND r.zenzan IS NULL)
       OR (r.place > 1 AND r.zenzan IS DISTINCT FROM COALESCE(r.previous, 0))
       OR r.kurikoshi IS DISTINCT FROM
            COALESCE(r.zenzan, 0) + COALESCE(r.seikyu, 0) - COALESCE(r.nyukin, 0)))";
}

void addIfBroken(std::vector<LedgerBreak>& breaks, std::int32_t patientId, const QDate& date,
                 LedgerRule rule, std::optional<Money> stored, std::optional<Money> expected) {
  // The statement returns a row when at least one of its rules fails, so each rule is compared
  // again here. Two empty amounts are equal; an empty one and 0 are not.
  if (stored != expected) breaks.push_back({patientId, date, rule, stored, expected});
}

void findSumBreaks(Db& db, const QString& condition, std::vector<LedgerBreak>& breaks) {
  QSqlQuery q = db.query(sumsStatement(condition));
  while (q.next()) {
    const std::int32_t patientId = q.value(0).toInt();
    const QDate date = q.value(1).toDate();
    // The order of the tests matters: a date off the first is reported once for that alone, and
    // the sums are compared only where a stored row exists.
    if (date.day() != 1) {
      breaks.push_back({patientId, date, LedgerRule::NotFirstOfMonth, std::nullopt, std::nullopt});
    } else if (q.value(2).toInt() == 0) {
      breaks.push_back({patientId, date, LedgerRule::MissingRow, std::nullopt, exactMoney(q.value(7))});
    } else {
      addIfBroken(breaks, patientId, date, LedgerRule::BilledSum, exactMoney(q.value(3)),
                  exactMoney(q.value(5)));
      addIfBroken(breaks, patientId, date, LedgerRule::PaidSum, exactMoney(q.value(4)),
                  exactMoney(q.value(6)));
    }
  }
  CheckQuery(q);
}

void findChainBreaks(Db& db, const QString& condition, std::vector<LedgerBreak>& breaks) {
  QSqlQuery q = db.query(chainStatement(condition));
  while (q.next()) {
    const std::int32_t patientId = q.value(0).toInt();
    const QDate date = q.value(1).toDate();
    addIfBroken(breaks, patientId, date, LedgerRule::PreviousBalance, exactMoney(q.value(2)),
                exactMoney(q.value(4)));
    addIfBroken(breaks, patientId, date, LedgerRule::Balance, exactMoney(q.value(3)),
                exactMoney(q.value(5)));
  }
  CheckQuery(q);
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
  return QString();
}

std::vector<LedgerBreak> FindLedgerBreaks(Db& db, std::optional<std::int32_t> patientId) {
  const QString condition = patientCondition(patientId);
  std::vector<LedgerBreak> breaks;
  findSumBreaks(db, condition, breaks);
  findChainBreaks(db, condition, breaks);
  // The two passes each add their own run of breaks, so one month's breaks may lie far apart until
  // sorted. Within a date the numeric value of LedgerRule sets the order.
  std::sort(breaks.begin(), breaks.end(), [](const LedgerBreak& a, const LedgerBreak& b) {
    return std::tuple(a.patientId, a.claimDate, static_cast<int>(a.rule)) <
           std::tuple(b.patientId, b.claimDate, static_cast<int>(b.rule));
  });
  return breaks;
}
