#include "ledger/balances/balance.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "db/database.h"
#include "ledger/balances/balance_sql.h"
#include "ledger/balances/month_balance_sql.h"
#include "ledger/common/books_sql.h"

namespace {

// The one exact amount in the first column of the query's one row; nothing
// when it is NULL or there is no row.
std::optional<Money> firstAmount(QSqlQuery q) {
  std::optional<Money> amount;
  if (q.next()) amount = MoneyFromField(q.value(0));
  CheckQuery(q);
  return amount;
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

// One statement's patients as input parameters of its block: each run of
// several ids as "patient_id BETWEEN : FIRST_1 AND : LAST_1", the single ids
// as "patient_id IN (: ONE_1, : ONE_2)".  `values` gets the ids in the
// order of `declarations`.
struct PatientParameters {
  QString declarations;  // ", FIRST_1 INTEGER = ?, LAST_1 INTEGER = ?, ..."
  QString condition;     // "(patient_id BETWEEN : FIRST_1 AND : LAST_1 OR ...)"
};

PatientParameters patientParameters(const std::vector<IdRun>& runs, QVariantList& values) {
  PatientParameters parameters;
  QStringList terms;
  QStringList singles;
  for (const IdRun& run : runs) {
    if (run.first == run.last) {
      const QString name = "ONE_" + QString::number(singles.size() + 1);
      parameters.declarations += ", " + name + " INTEGER = ?";
      singles << ": " + name;
      values << run.first;
    } else {
      const QString n = QString::number(terms.size() + 1);
      parameters.declarations += ", FIRST_" + n + " INTEGER = ?, LAST_" + n + " INTEGER = ?";
      terms << "patient_id BETWEEN : FIRST_" + n + " AND : LAST_" + n;
      values << run.first << run.last;
    }
  }
  if (!singles.isEmpty()) terms << "patient_id IN (" + singles.join(", ") + ")";
  parameters.condition = "(" + terms.join(" OR ") + ")";
  return parameters;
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

}  // namespace

std::optional<Money> PreviousBalance(Db& db, std::int32_t patientId, const QDate& month) {
  static const QString sql =
      "SELECT " + ExactMoneySql(PreviousBalanceSql("?", "?")) + " FROM RDB$DATABASE";
  return firstAmount(db.query(sql, {patientId, month, patientId, month}));
}

std::optional<Money> MonthPaidSum(Db& db, std::int32_t patientId, const QDate& month) {
  static const QString sql = "SELECT " + ExactMoneySql("SUM(kingaku)") +
                             " FROM nyukin WHERE patient_id=? AND claim_date=?";
  return firstAmount(db.query(sql, {patientId, month}));
}

MonthBalance RunMonthBalanceBlock(Db& db, const QString& block, const QVariantList& values) {
  if (!db.inTransaction()) {
    Transaction own(db);
    const MonthBalance stored = RunMonthBalanceBlock(db, block, values);
    own.commit();
    return stored;
  }
  QSqlQuery q = db.query(block, values);
  db.fetch(q);
  if (q.value(0).toInt() == 1) throw InputError("残高が扱える金額の範囲を超えます。");
  MonthBalance stored;
  stored.previousBalance = MoneyFromFieldOrZero(q.value(1));
  stored.billed = MoneyFromFieldOrZero(q.value(2));
  stored.paid = MoneyFromFieldOrZero(q.value(3));
  stored.carriedForward = MoneyFromFieldOrZero(q.value(4));
  // The block's one row read, the fetch runs it to its end.
  db.fetch(q);
  return stored;
}

MonthBalance StoreMonthBalance(Db& db, std::int32_t patientId, const QDate& month) {
  static const QString block = MonthBalanceSql("balances/store_month_balance.sql");
  return RunMonthBalanceBlock(db, block, {patientId, month});
}

void PropagateBalances(Db& db, std::int32_t patientId, const QDate& month) {
  static const QString block = MonthBalanceSql("balances/carry_forward.sql");
  db.execPrepared(block, {patientId, month});
}

void PropagateBalancesForPatients(Db& db, const std::vector<std::int32_t>& patientIds,
                                  const QDate& month) {
  std::vector<std::int32_t> patients = patientIds;
  std::sort(patients.begin(), patients.end());
  patients.erase(std::unique(patients.begin(), patients.end()), patients.end());
  for (const std::vector<IdRun>& group : statementGroups(consecutiveRuns(patients))) {
    QVariantList values{month};
    const PatientParameters parameters = patientParameters(group, values);
    db.execPrepared(BooksSql("balances/carry_forward_patients.sql",
                             {{"patient_parameters", parameters.declarations},
                              {"patients", parameters.condition},
                              {"carry_into_month", EarlierCarrySql(": row_patient", ": FROM_MONTH")}}),
                    values);
  }
}
