/*
 * Reads the latest zandaka row up to a month, for one patient or for the whole list, and turns it
 * into the amounts shown or due. Both queries select their amounts through BalanceAmountsSql and
 * decode them with BalanceRowFromQuery. A list load fills a hash by patient once, and each lookup
 * then goes through ShownBalanceOf, the same rule that serves a single patient.
 */
#include "ledger/balances/latest_balances.h"

#include <QSqlQuery>
#include <QStringList>

#include "db/database.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/balance_sql.h"
#include "ledger/patients/patients.h"

namespace {

// The latest row up to the month (bound) of every listed patient: the inner
// FIRST 1 walks the descending (patient, month) index from the month down,
// so each patient costs one index probe.
QString listedLatestRowsQuery() {
  // A patient with no row up to the month gets a NULL LATEST, which the join drops, so the hash
  // holds no entry for it.
  return "SELECT Z.PATIENT_ID, Z.CLAIM_DATE, " + BalanceAmountsSql("Z.") +
         " FROM (SELECT P.PATIENT_ID, " +
         LatestBalanceRowSql("Y.CLAIM_DATE", "P.PATIENT_ID", MonthBound::UpTo, "CAST(? AS DATE)") +
         " AS LATEST FROM PATIENT P WHERE " + ListedPatientCondition() + ") L"
         " JOIN ZANDAKA Z ON Z.PATIENT_ID=L.PATIENT_ID AND Z.CLAIM_DATE=L.LATEST";
}

// The same of one patient, listed or not: patient, patient, month bound.
QString latestRowQuery() {
  return "SELECT Z.CLAIM_DATE, " + BalanceAmountsSql("Z.") +
         " FROM ZANDAKA Z WHERE Z.PATIENT_ID=? AND Z.CLAIM_DATE=" +
         LatestBalanceRowSql("Y.CLAIM_DATE", "?", MonthBound::UpTo, "?");
}

}  // namespace

QString BalanceAmountsSql(const QString& prefix) {
  QStringList amounts;
  // BalanceRowFromQuery reads these by position, so a change of order here must be made there too.
  for (const char* column : {"ZENZAN", "SEIKYU", "NYUKIN", "KURIKOSHI"})
    amounts << ExactMoneySql(prefix + column);
  return amounts.join(", ");
}

Money BalanceDueAfter(const BalanceRow& latest, const QDate& month) {
  // The month's own kurikoshi is not used: zenzan 1000, seikyu 500 and a NULL nyukin give 1500
  // whatever the row stores as carried out.
  if (latest.claimDate != month) return latest.carriedForward.value_or(Money());
  return latest.previousBalance.value_or(Money()) + latest.billed.value_or(Money()) -
         latest.paid.value_or(Money());
}

BalanceRow BalanceRowFromQuery(const QSqlQuery& query, int firstColumn) {
  BalanceRow row;
  // The date comes first and the amounts follow it: the single-patient query starts at column 0,
  // the list query at 1, after the patient id.
  row.claimDate = query.value(firstColumn).toDate();
  row.previousBalance = MoneyFromField(query.value(firstColumn + 1));
  row.billed = MoneyFromField(query.value(firstColumn + 2));
  row.paid = MoneyFromField(query.value(firstColumn + 3));
  row.carriedForward = MoneyFromField(query.value(firstColumn + 4));
  return row;
}

std::optional<BalanceRow> LatestBalanceRow(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery query = db.query(latestRowQuery(), {patientId, patientId, month});
  std::optional<BalanceRow> latest;
  if (query.next()) latest = BalanceRowFromQuery(query, 0);
  CheckQuery(query);
  return latest;
}

LatestBalances LatestBalances::Read(Db& db, const QDate& month) {
  LatestBalances balances;
  QSqlQuery query = db.query(listedLatestRowsQuery(), {month});
  while (query.next()) {
    balances.rows_.insert(query.value(0).toInt(), BalanceRowFromQuery(query, 1));
  }
  // next() returns false at the end and on an error alike, so this check after the loop keeps a
  // broken read from passing as a full list.
  CheckQuery(query);
  return balances;
}

const BalanceRow* LatestBalances::find(std::int32_t patientId) const {
  const auto it = rows_.constFind(patientId);
  // The pointer leads into the hash, so it must not outlive this object.
  return it == rows_.cend() ? nullptr : &it.value();
}

ShownBalance ShownBalanceOf(Db& db, std::int32_t patientId, const QDate& month,
                            const std::optional<BalanceRow>& latest) {
  ShownBalance shown;
  if (!latest) return shown;
  if (latest->claimDate == month) {
    shown.billed = latest->billed;
    shown.paid = latest->paid;
    shown.previousBalance = latest->previousBalance ? latest->previousBalance : PreviousBalance(db, patientId, month);
  } else {
    // The latest row before the month carries its balance in, a NULL one as 0.
    shown.previousBalance = latest->carriedForward.value_or(Money());
  }
  return shown;
}

ShownBalance ReadShownBalance(Db& db, std::int32_t patientId, const QDate& month) {
  return ShownBalanceOf(db, patientId, month, LatestBalanceRow(db, patientId, month));
}

// Keeps a reference to db for later lookups, so the handle must outlive this object.
BalanceListAmounts::BalanceListAmounts(Db& db, const QDate& month) : db_(db), month_(month) {
  try {
    rows_ = LatestBalances::Read(db, month);
  } catch (const DbError&) {
    // Each patient then asks for its own row, and a failure stays its own.
    rows_.reset();
  }
}

ShownBalance BalanceListAmounts::of(std::int32_t patientId) {
  // Empty rows_ means the list read failed; a null from find means it succeeded without a row for
  // this patient.
  if (!rows_) return ReadShownBalance(db_, patientId, month_);
  const BalanceRow* latest = rows_->find(patientId);
  return ShownBalanceOf(db_, patientId, month_,
                        latest ? std::optional<BalanceRow>(*latest) : std::nullopt);
}
