#include "ledger/balances/balance.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "db/database.h"
#include "ledger/balances/balance_chain_sql.h"
#include "ledger/balances/balance_sql.h"

namespace {

// Re-derives the patient's rows after the month on the server, in month
// order, starting from the balance of the month's own row or of the latest
// row before it: each row's zenzan is the balance the row before it carries, however
// far back that row lies, and its kurikoshi is zenzan + seikyu - nyukin.  A
// NULL balance passes 0 on.  Rows not on a first day are no billing months
// (the program never writes one): they stay as stored, but their balance is
// still passed on.  Every amount stays NUMERIC(18,4) on the way.
const QString& carryForwardBlock() {
  static const QString block = QString(R"(EXECUTE BLOCK (patient INTEGER = ?, after_month DATE = ?)
AS
DECLARE carry NUMERIC(18,4);
DECLARE row_month DATE;
DECLARE billed NUMERIC(18,4);
DECLARE paid NUMERIC(18,4);
DECLARE balance NUMERIC(18,4);
BEGIN
  carry = COALESCE(%1, 0);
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
END)").arg(LatestBalanceRowSql("Y.KURIKOSHI", ":patient", MonthBound::UpTo, ":after_month"));
  return block;
}

// " patient_id=7 AND claim_date<'2007/12/01'" with the comparison given.
QString monthCondition(std::int32_t patientId, const char* comparison, const QDate& month) {
  return " patient_id=" + QString::number(patientId) + " AND claim_date" + comparison +
         SqlDate(month);
}

// The one exact amount in the first column of the statement's one row;
// nothing when it is NULL or there is no row.
std::optional<Money> singleAmount(Db& db, const QString& sql) {
  QSqlQuery q = db.query(sql);
  std::optional<Money> amount;
  if (q.next()) amount = MoneyFromField(q.value(0));
  CheckQuery(q);
  return amount;
}

std::optional<Money> monthSum(Db& db, const char* table, std::int32_t patientId,
                              const QDate& month) {
  return singleAmount(db, "SELECT " + ExactMoneySql("SUM(kingaku)") + " FROM " + table +
                              " WHERE" + monthCondition(patientId, "=", month));
}

bool balanceRowExists(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery q = db.query("SELECT 1 FROM zandaka WHERE" + monthCondition(patientId, "=", month));
  const bool exists = q.next();
  CheckQuery(q);
  return exists;
}

// Each statement must end well inside the lock-wait limit, which cancels any
// statement running longer as a wait for another workstation's rows; and the
// server tests every row against every term of the patient condition, so the
// terms are kept few.
constexpr std::size_t kPatientsPerStatement = 1000;
constexpr std::size_t kTermsPerStatement = 200;

struct IdRun {
  std::int32_t first;
  std::int32_t last;
};

// Sorted, distinct ids as runs of consecutive ids.
std::vector<IdRun> consecutiveRuns(const std::vector<std::int32_t>& sortedIds) {
  std::vector<IdRun> runs;
  for (const std::int32_t id : sortedIds) {
    if (!runs.empty() && runs.back().last + std::int64_t{1} == id)
      runs.back().last = id;
    else
      runs.push_back({id, id});
  }
  return runs;
}

// "(patient_id BETWEEN 3 AND 9 OR patient_id IN (12,15))".
QString patientCondition(const std::vector<IdRun>& runs) {
  QStringList terms;
  QStringList singles;
  for (const IdRun& run : runs) {
    if (run.first == run.last)
      singles << QString::number(run.first);
    else
      terms << QString("patient_id BETWEEN %1 AND %2").arg(run.first).arg(run.last);
  }
  if (!singles.isEmpty()) terms << "patient_id IN (" + singles.join(',') + ")";
  return "(" + terms.join(" OR ") + ")";
}

// The runs split into groups that each make one statement.
std::vector<std::vector<IdRun>> statementGroups(const std::vector<IdRun>& runs) {
  std::vector<std::vector<IdRun>> groups(1);
  std::size_t patients = 0;
  for (IdRun run : runs) {
    while (true) {
      if (groups.back().size() == kTermsPerStatement || patients == kPatientsPerStatement) {
        groups.emplace_back();
        patients = 0;
      }
      const std::size_t room = kPatientsPerStatement - patients;
      const std::size_t length = static_cast<std::size_t>(std::int64_t{run.last} - run.first) + 1;
      if (length <= room) {
        groups.back().push_back(run);
        patients += length;
        break;
      }
      const auto lastFitting = static_cast<std::int32_t>(run.first + std::int64_t(room) - 1);
      groups.back().push_back({run.first, lastFitting});
      patients += room;
      run.first = lastFitting + 1;
    }
  }
  if (groups.back().empty()) groups.pop_back();
  return groups;
}

// The carry-forward of the listed patients from the month on, as one walk
// along the rows in patient and date order: each patient starts from the
// kurikoshi of its latest row before the month (NULL counting as 0), or,
// with none, from its earliest row's zenzan, the opening balance, which
// stays.  Only rows whose values change are written.
QString carryForwardForPatients(const QString& patientsInScope, const QDate& month) {
  const QString from = SqlDate(month);
  return "EXECUTE BLOCK AS\nDECLARE row_patient INTEGER;\nDECLARE last_patient INTEGER;\n" +
         BalanceChainDeclarations() +
         "BEGIN\n"
         "  FOR SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka\n"
         "      WHERE claim_date >= " + from + " AND " + patientsInScope + "\n"
         "      ORDER BY patient_id, claim_date\n"
         "      INTO row_patient, chain_date, chain_zenzan, chain_seikyu, chain_nyukin,"
         " chain_kurikoshi DO\n"
         "  BEGIN\n"
         "    IF (row_patient IS DISTINCT FROM last_patient) THEN\n"
         "    BEGIN\n"
         "      last_patient = row_patient;\n"
         "      chain_carry = COALESCE(" + EarlierCarrySql(": row_patient", from) +
         ",\n        chain_zenzan);\n"
         "    END\n" +
         BalanceChainStep() +
         "    IF (new_zenzan IS DISTINCT FROM chain_zenzan"
         " OR new_kurikoshi IS DISTINCT FROM chain_kurikoshi) THEN\n"
         "      UPDATE zandaka SET zenzan = : new_zenzan, kurikoshi = : new_kurikoshi\n"
         "        WHERE patient_id = : row_patient AND claim_date = : chain_date;\n"
         "  END\n"
         "END";
}

}  // namespace

Money PreviousBalance(Db& db, std::int32_t patientId, const QDate& month) {
  return singleAmount(db, "SELECT " +
                              ExactMoneySql("COALESCE(" +
                                            PreviousBalanceSql(QString::number(patientId),
                                                               SqlDate(month)) +
                                            ", 0)") +
                              " FROM RDB$DATABASE")
      .value_or(Money());
}

std::optional<Money> MonthBilledSum(Db& db, std::int32_t patientId, const QDate& month) {
  return monthSum(db, "seikyu", patientId, month);
}

std::optional<Money> MonthPaidSum(Db& db, std::int32_t patientId, const QDate& month) {
  return monthSum(db, "nyukin", patientId, month);
}

MonthBalance StoreMonthBalance(Db& db, std::int32_t patientId, const QDate& month) {
  MonthBalance balance;
  balance.zenzan = PreviousBalance(db, patientId, month);
  balance.billed = MonthBilledSum(db, patientId, month).value_or(Money());
  balance.paid = MonthPaidSum(db, patientId, month).value_or(Money());
  try {
    balance.kurikoshi = balance.zenzan + balance.billed - balance.paid;
  } catch (const MoneyOverflow&) {
    throw InputError("残高が扱える金額の範囲を超えます。");
  }
  const QString zenzan = balance.zenzan.toPlainText();
  const QString billed = balance.billed.toPlainText();
  const QString paid = balance.paid.toPlainText();
  const QString kurikoshi = balance.kurikoshi.toPlainText();
  if (balanceRowExists(db, patientId, month)) {
    // Firebird evaluates every assignment against the row as it was, so the
    // new balance is written out rather than computed from the zenzan column.
    db.exec("UPDATE zandaka SET zenzan=" + zenzan + ", seikyu=" + billed + ", nyukin=" + paid +
            ", kurikoshi=" + kurikoshi + " WHERE" + monthCondition(patientId, "=", month));
  } else {
    db.exec("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi) VALUES (" +
            SqlDate(month) + "," + QString::number(patientId) + "," + zenzan + "," + billed +
            "," + paid + "," + kurikoshi + ")");
  }
  PropagateBalances(db, patientId, month);
  return balance;
}

std::optional<Money> GetPrevCarryOver(Db& db, std::int32_t patientId, const QDate& month) {
  return singleAmount(db, "SELECT " +
                              ExactMoneySql(EarlierCarrySql(QString::number(patientId),
                                                            SqlDate(month))) +
                              " FROM RDB$DATABASE");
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
  db.execPrepared(carryForwardBlock(), {patientId, month});
}

void PropagateBalancesForPatients(Db& db, const std::vector<std::int32_t>& patientIds,
                                  const QDate& month) {
  std::vector<std::int32_t> patients = patientIds;
  std::sort(patients.begin(), patients.end());
  patients.erase(std::unique(patients.begin(), patients.end()), patients.end());
  for (const std::vector<IdRun>& group : statementGroups(consecutiveRuns(patients)))
    db.exec(carryForwardForPatients(patientCondition(group), month));
}
