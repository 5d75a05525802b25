#include "ledger/balance.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "db/database.h"
#include "ledger/balance_chain_sql.h"

namespace {

// Re-derives the patient's rows after the month on the server, in month
// order, starting from the balance of the month's own row or of the latest
// row before it: each row's zenzan is the balance the row before it carries, however
// far back that row lies, and its kurikoshi is zenzan + seikyu - nyukin.  A
// NULL balance passes 0 on.  Rows not on a first day are no billing months
// (the program never writes one): they stay as stored, but their balance is
// still passed on.  Every amount stays NUMERIC(18,4) on the way.
const char kCarryForward[] = R"(EXECUTE BLOCK (patient INTEGER = ?, after_month DATE = ?)
AS
DECLARE carry NUMERIC(18,4);
DECLARE row_month DATE;
DECLARE billed NUMERIC(18,4);
DECLARE paid NUMERIC(18,4);
DECLARE balance NUMERIC(18,4);
BEGIN
  carry = COALESCE((SELECT FIRST 1 kurikoshi FROM zandaka
                    WHERE patient_id = :patient AND claim_date <= :after_month
                    ORDER BY claim_date DESC), 0);
  FOR SELECT claim_date, seikyu, nyukin, kurikoshi FROM zandaka
      WHERE patient_id = :patient AND claim_date > :after_month
      ORDER BY claim_date
      INTO :row_month, :billed, :paid, :balance DO
  BEGIN
    IF (EXTRACT(DAY FROM row_month) = 1) THEN
    BEGIN
      balance = carry + billed - paid;
      UPDATE zandaka SET zenzan = :carry, kurikoshi = :balance
        WHERE patient_id = :patient AND claim_date = :row_month;
    END
    carry = COALESCE(balance, 0);
  END
END)";

// Firebird takes at most 1,500 values in an IN list.
constexpr std::size_t kPatientsPerStatement = 1000;

// The carry-forward of the listed patients from the month on: the rows in
// scope, the balance carried into each patient's first one, the chain, and a
// MERGE that writes the rows whose values change.
QString carryForwardForPatients(const QString& patientList, const QDate& month) {
  const QString from = SqlDate(month);
  return "MERGE INTO zandaka t USING (\nWITH scope AS (\n"
         "  SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka\n"
         "  WHERE claim_date >= " + from + " AND patient_id IN (" + patientList + ")),\n"
         "starts AS (\n"
         "  SELECT p.patient_id,\n"
         "    CASE WHEN EXISTS (SELECT 1 FROM zandaka e\n"
         "                      WHERE e.patient_id = p.patient_id AND e.claim_date < " + from + ")\n"
         "      THEN COALESCE((SELECT FIRST 1 e.kurikoshi FROM zandaka e\n"
         "                     WHERE e.patient_id = p.patient_id AND e.claim_date < " + from + "\n"
         "                     ORDER BY e.patient_id DESC, e.claim_date DESC), 0)\n"
         "      ELSE (SELECT FIRST 1 e.zenzan FROM zandaka e\n"
         "            WHERE e.patient_id = p.patient_id AND e.claim_date >= " + from + "\n"
         "            ORDER BY e.patient_id, e.claim_date)\n"
         "    END AS start_carry\n"
         "  FROM (SELECT DISTINCT patient_id FROM scope) p),\n"
         "source AS (\n"
         "  SELECT s.*, st.start_carry FROM scope s JOIN starts st ON st.patient_id = s.patient_id)" +
         BalanceChainCtes() +
         "SELECT patient_id, claim_date, new_zenzan, new_kurikoshi FROM chain) c\n"
         "ON t.patient_id = c.patient_id AND t.claim_date = c.claim_date\n"
         "WHEN MATCHED AND (t.zenzan IS DISTINCT FROM c.new_zenzan\n"
         "                  OR t.kurikoshi IS DISTINCT FROM c.new_kurikoshi)\n"
         "  THEN UPDATE SET zenzan = c.new_zenzan, kurikoshi = c.new_kurikoshi";
}

}  // namespace

std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery q = db.query("SELECT kurikoshi , patient_id FROM zandaka WHERE patient_id=" +
                         QString::number(patientId) + " AND claim_date<" + SqlDate(month) +
                         " ORDER BY claim_date DESC");
  std::optional<Money> carry;
  if (q.next()) carry = MoneyFromField(q.value(0)).value_or(Money());
  CheckQuery(q);
  return carry;
}

void RecalcBalanceRow(Db& db, std::int32_t patientId, const QDate& month) {
  const QString condition =
      " WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(month);
  {
    QSqlQuery q = db.query("SELECT * FROM zandaka" + condition);
    const bool exists = q.next();
    CheckQuery(q);
    if (!exists) return;
  }
  const QString previous = GetPrevCarryOver(db, patientId, month).value_or(Money()).toPlainText();
  // Firebird computes kurikoshi from the row's stored seikyu and nyukin.
  db.exec("UPDATE zandaka SET zenzan=" + previous + ",kurikoshi=" + previous + "+seikyu-nyukin" +
          condition);
}

void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month) {
  db.execPrepared(kCarryForward, {patientId, month});
}

void PropagateBalancesForPatients(Db& db, const std::vector<std::int32_t>& patientIds,
                                  const QDate& month) {
  std::vector<std::int32_t> patients = patientIds;
  std::sort(patients.begin(), patients.end());
  patients.erase(std::unique(patients.begin(), patients.end()), patients.end());
  for (std::size_t first = 0; first < patients.size(); first += kPatientsPerStatement) {
    QStringList ids;
    const std::size_t end = std::min(patients.size(), first + kPatientsPerStatement);
    for (std::size_t i = first; i < end; ++i) ids << QString::number(patients[i]);
    db.exec(carryForwardForPatients(ids.join(','), month));
  }
}
