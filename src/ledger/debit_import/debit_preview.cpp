/*
 * Decides which patient each record of a debit result file names, what an import would do with the
 * record, and what text explains it. DebitLedgerSnapshot::Read loads the patients with their
 * ledger in one query, then the logged requests, and feeds the customer numbers it meets to its
 * matcher. BuildDebitPreview then works from the records and that snapshot alone, without touching
 * the database. Its passes over the rows build on one another, so their order matters.
 */
#include "ledger/debit_import/debit_preview.h"

#include <QSqlQuery>

#include "db/database.h"
#include "db/settings.h"
#include "ledger/balances/balance_sql.h"
#include "ledger/balances/latest_balances.h"

namespace {

// Each patient's latest balance row up to the month is one probe of the
// descending (patient, month) index, the account in force one probe of its
// key; the month's payments are summed once for all patients.  The values
// are bound in the order of statementValues.
QString statement() {
  const QString month = QStringLiteral("?");
  // Read takes the columns by position: 0 to 3 the patient, 4 the balance row's CLAIM_DATE with
  // its amounts after it, 9 to 11 the month's payments, 12 and 13 the account. A column added or
  // moved here shifts those numbers. MIN and MAX skip NULL, so both DEBITED columns are NULL when
  // the month has no payment stored from this debit date.
  return "SELECT P.PATIENT_ID, P.PATIENT_CODE, P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME,"
         " Z.CLAIM_DATE, " + BalanceAmountsSql("Z.") + ", N.PAID, N.DEBITED_LOW, N.DEBITED_HIGH,"
         " A.PATIENT_ID, A.CUSTOMER_NUMBER"
         " FROM PATIENT P"
         " LEFT JOIN HOSEIKYU_ACCOUNT A ON A.PATIENT_ID = P.PATIENT_ID"
         " LEFT JOIN ZANDAKA Z ON Z.PATIENT_ID = P.PATIENT_ID AND Z.CLAIM_DATE = " +
         LatestBalanceRowSql("Y.CLAIM_DATE", "P.PATIENT_ID", MonthBound::UpTo, month) +
         QString(" LEFT JOIN (SELECT PATIENT_ID, SUM(KINGAKU) AS PAID,"
                 " MIN(IIF(REMARKS = ? AND NYUKIN_DATE = ?, KINGAKU, NULL)) AS DEBITED_LOW,"
                 " MAX(IIF(REMARKS = ? AND NYUKIN_DATE = ?, KINGAKU, NULL)) AS DEBITED_HIGH"
                 " FROM NYUKIN WHERE CLAIM_DATE = ? GROUP BY PATIENT_ID) N"
                 " ON N.PATIENT_ID = P.PATIENT_ID");
}

QVariantList statementValues(const QDate& billingMonth, const QDate& debitDate) {
  // The first month belongs to the balance subquery, which stands before the payments subquery in
  // the text; the last one is the latter's CLAIM_DATE.
  return {billingMonth, kDebitRemarks, debitDate, kDebitRemarks, debitDate, billingMonth};
}

// The balance due as the balance list shows it: the month's own row gives
// zenzan + seikyu - nyukin, an earlier month's row its balance carried out.
std::optional<Money> shownBalance(const QSqlQuery& q, const QDate& billingMonth) {
  // The outer join leaves CLAIM_DATE NULL for a patient without a balance row; that is reported as
  // no balance, not as zero.
  if (q.value(4).isNull()) return std::nullopt;
  return BalanceDueAfter(BalanceRowFromQuery(q, 4), billingMonth);
}
DebitAction actionOf(const DebitRecord& record, const DebitPatientState* patient) {
  // The order of the tests decides. An undebited record stays 振替不能 even when it names nobody.
  if (!IsDebited(record.resultCode)) return DebitAction::NotDebited;
  if (!patient) return DebitAction::NoPatient;
  // Tested before the paid sum, because a stored debit is part of that sum too. With 5,000 yen
  // stored from this debit, a record of 5,000 is 取込済 and one of 6,000 falls through to 入金済. An
  // empty optional equals no amount.
  if (patient->debitedLow == record.amount || patient->debitedHigh == record.amount)
    return DebitAction::AlreadyImported;
  // Payments that cancel out, such as 3,000 and -3,000, sum to zero and leave the month open for
  // import.
  if (patient->paid && !patient->paid->isZero()) return DebitAction::AlreadyPaid;
  return DebitAction::Import;
}

// How a record differs from what the logged request asked of its patient;
// empty when it does not.
QString requestDifference(const DebitRecord& record, const DebitLedgerSnapshot& snapshot,
                          std::int32_t patientId) {
  const RequestedDebit* asked = snapshot.requested(patientId);
  if (!asked) return "依頼していない利用者";
  // Amount and account are compared independently, so one record can report both differences.
  QStringList differences;
  if (asked->amount != record.amount)
    differences << "依頼額 " + asked->amount.toPlainText() + "円と異なる";
  if (asked->bankCode != record.bankNumber || asked->branchCode != record.branchNumber ||
      asked->accountType != record.accountType || asked->accountNumber != record.accountNumber)
    differences << "依頼した口座と異なる";
  return differences.join("／");
}

}  // namespace

QString DebitActionText(DebitAction action) {
  switch (action) {
    case DebitAction::Import: return "取込";
    case DebitAction::AlreadyPaid: return "入金済";
    case DebitAction::AlreadyImported: return "取込済";
    case DebitAction::NotDebited: return "振替不能";
    case DebitAction::NoPatient: return "該当なし";
  }
  return {};
}

CustomerNumberRule DebitCustomerNumberRule() {
  return CustomerNumberRule{DebitCodeLastCharactersFromIni()};
}

QSqlQuery DebitLedgerSnapshot::Query(Db& db, const QDate& billingMonth, const QDate& debitDate) {
  return db.query(statement(), statementValues(billingMonth, debitDate));
}

DebitLedgerSnapshot DebitLedgerSnapshot::Read(Db& db, const QDate& billingMonth,
                                              const QDate& debitDate,
                                              const CustomerNumberRule& rule) {
  DebitLedgerSnapshot snapshot(rule);
  QSqlQuery q = Query(db, billingMonth, debitDate);
  while (q.next()) {
    DebitPatientState patient;
    patient.patientId = q.value(0).toInt();
    patient.code = q.value(1).toString();
    patient.familyName = q.value(2).toString();
    patient.firstName = q.value(3).toString();
    patient.balance = shownBalance(q, billingMonth);
    patient.paid = MoneyFromField(q.value(9));
    patient.debitedLow = MoneyFromField(q.value(10));
    patient.debitedHigh = MoneyFromField(q.value(11));
    snapshot.matcher_.addPatient(patient.patientId, patient.code);
    // Column 12 is the account's own key: NULL means no account at all, which an empty 顧客番号 in
    // column 13 could not tell.
    if (!q.value(12).isNull()) {
      // An account without a 顧客番号 gives the bank the patient code.
      const QString accountNumber = q.value(13).toString();
      snapshot.matcher_.addAccount(patient.patientId,
                                   accountNumber.isEmpty() ? patient.code : accountNumber);
    }
    snapshot.patients_.insert(patient.patientId, patient);
  }
  // next() returns false at the end and on an error alike; without this check a broken fetch would
  // pass for a shorter patient list.
  CheckQuery(q);
  snapshot.requested_ = RequestedDebits(db, debitDate);
  // An empty log switches the comparison off in BuildDebitPreview; otherwise every named patient
  // would be marked as not requested.
  snapshot.requestLogged_ = !snapshot.requested_.isEmpty();
  for (auto it = snapshot.requested_.cbegin(); it != snapshot.requested_.cend(); ++it)
    snapshot.matcher_.addRequested(it.key(), it.value().customerNumber);
  return snapshot;
}

// The pointer leads into the snapshot's own hash, so it must not outlive the snapshot; the same
// holds for find.
const RequestedDebit* DebitLedgerSnapshot::requested(std::int32_t patientId) const {
  const auto it = requested_.constFind(patientId);
  return it == requested_.cend() ? nullptr : &it.value();
}

const DebitPatientState* DebitLedgerSnapshot::find(std::int32_t patientId) const {
  const auto it = patients_.constFind(patientId);
  return it == patients_.cend() ? nullptr : &it.value();
}

QList<DebitPreviewRow> BuildDebitPreview(const QList<DebitRecord>& records,
                                         const DebitLedgerSnapshot& snapshot) {
  QList<DebitPreviewRow> rows;
  rows.reserve(records.size());
  // Undebited records are not counted: one failed and one debited record for a patient still leave
  // a single amount to store.
  QHash<std::int32_t, int> debitedRecordsOfPatient;
  for (const DebitRecord& record : records) {
    DebitPreviewRow row;
    row.record = record;
    const QList<std::int32_t> named = snapshot.matcher().patientsNamedBy(record.customerNumber);
    // A logged request may name a patient the billing product no longer
    // lists: nobody to store for.
    if (const DebitPatientState* found = named.size() == 1 ? snapshot.find(named.first()) : nullptr) {
      row.patient = *found;
      if (IsDebited(record.resultCode)) ++debitedRecordsOfPatient[named.first()];
    }
    // A number naming nobody and one naming several patients both arrive here as a null patient;
    // the reason below tells them apart by the size of named.
    row.action = actionOf(record, row.patient ? &*row.patient : nullptr);
    if (row.action == DebitAction::NotDebited)
      row.reason = DebitResultText(record.resultCode);
    else if (named.size() > 1)
      row.reason = QString("重複（%1名）").arg(named.size());
    else if (row.action == DebitAction::AlreadyPaid && row.patient->debitedLow)
      // Most likely this debit, added to an earlier payment.
      row.reason = "この引落日の口座振替が別の金額で登録済";
    // One row per record, in the same order: StoreDebitImport finds a ticked row by its record's
    // index.
    rows << row;
  }
  // Needs the finished counts, hence a second pass. Two debited records of 5,000 and 3,000 for one
  // patient both become 該当なし, the first as well as the second, and this reason replaces any
  // earlier one.
  for (DebitPreviewRow& row : rows) {
    if (row.action == DebitAction::NotDebited || !row.patient) continue;
    if (debitedRecordsOfPatient.value(row.patient->patientId) > 1) {
      row.action = DebitAction::NoPatient;
      row.reason = "同じ利用者の振替が複数行";
    }
  }
  if (snapshot.requestLogged()) {
    for (DebitPreviewRow& row : rows) {
      if (!row.patient) continue;
      // Runs last so that the difference is appended to the final reason instead of being
      // overwritten. Undebited rows are compared too, as long as they name a patient.
      const QString difference = requestDifference(row.record, snapshot, row.patient->patientId);
      if (difference.isEmpty()) continue;
      row.reason = row.reason.isEmpty() ? difference : row.reason + "／" + difference;
    }
  }
  return rows;
}
