/*
 * Works out, for one billing month, whom the bank debits and whom it does not, and reads the
 * database without writing to it. BuildDebitRequest runs one statement, gets each patient's amount
 * through requestAmount and passes the row through a chain of checks; the first one that fails
 * decides the reason for leaving the patient out. A row that passes all of them gets its customer
 * number and 新規コード and is added to the total. Columns are read by position, so a change to the
 * SELECT list has to be followed in both functions.
 */
#include "ledger/debit_request/debit_request.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/bank_kana.h"
#include "db/database.h"

namespace {

// Each patient's latest balance row up to the month is one probe of the
// descending (patient, month) index, as the balance list reads it; the last
// request before the debit date one probe of the request rows' index.
const char kRequestStatement[] = R"(SELECT P.PATIENT_ID, P.PATIENT_CODE, P.PATIENT_FAMILY_NAME,
  P.PATIENT_FIRST_NAME, A.VERSION_NO, A.BANK_CODE, A.BRANCH_CODE, A.ACCOUNT_TYPE,
  A.ACCOUNT_NUMBER, A.HOLDER_NAME, A.CUSTOMER_NUMBER, A.STOPPED, A.STOP_REASON,
  Z.CLAIM_DATE, Z.ZENZAN, Z.SEIKYU, Z.NYUKIN, Z.KURIKOSHI,
  L.BANK_CODE, L.BRANCH_CODE, L.ACCOUNT_TYPE, L.ACCOUNT_NUMBER, L.REQUEST_ID
FROM PATIENT P
LEFT JOIN HOSEIKYU_ACCOUNT A ON A.PATIENT_ID = P.PATIENT_ID
LEFT JOIN ZANDAKA Z ON Z.PATIENT_ID = P.PATIENT_ID
  AND Z.CLAIM_DATE = (SELECT FIRST 1 Y.CLAIM_DATE FROM ZANDAKA Y
                      WHERE Y.PATIENT_ID = P.PATIENT_ID AND Y.CLAIM_DATE <= ?
                      ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC)
LEFT JOIN HOSEIKYU_DEBIT_REQUEST_ROW L ON L.PATIENT_ID = P.PATIENT_ID
  AND L.REQUEST_ID = (SELECT FIRST 1 R.REQUEST_ID FROM HOSEIKYU_DEBIT_REQUEST_ROW R
                      JOIN HOSEIKYU_DEBIT_REQUEST Q ON Q.REQUEST_ID = R.REQUEST_ID
                      WHERE R.PATIENT_ID = P.PATIENT_ID AND Q.DEBIT_DATE < ?
                      ORDER BY Q.DEBIT_DATE DESC, R.REQUEST_ID DESC)
ORDER BY P.PATIENT_CODE, P.PATIENT_ID)";

// The month's amount by the basis; nothing without a balance row up to the
// month.
std::optional<Money> requestAmount(const QSqlQuery& q, const QDate& month, DebitAmountBasis basis) {
  // The claim date is null just when the LEFT JOIN found no balance row, which is kept apart from
  // a balance of zero.
  if (q.value(13).isNull()) return std::nullopt;
  const bool ownRow = q.value(13).toDate() == month;
  // The row found may belong to an earlier month, whose bill is not this month's: the bill is then
  // 0.
  if (basis == DebitAmountBasis::Bill) return ownRow ? MoneyFromFieldOrZero(q.value(15)) : Money();
  // Without a row of its own the month owes what the latest earlier row carried forward.
  if (!ownRow) return MoneyFromFieldOrZero(q.value(17));
  // Balance before, plus bill, less payments: 3,000 + 5,000 - 2,000 gives 6,000.
  return MoneyFromFieldOrZero(q.value(14)) + MoneyFromFieldOrZero(q.value(15)) -
         MoneyFromFieldOrZero(q.value(16));
}

}  // namespace

QString DebitLeftOutReasonText(DebitLeftOutReason reason) {
  switch (reason) {
    case DebitLeftOutReason::NoAccount: return "口座なし";
    case DebitLeftOutReason::Stopped: return "引落停止";
    case DebitLeftOutReason::NothingOwed: return "請求なし";
    case DebitLeftOutReason::Credit: return "過入金";
    case DebitLeftOutReason::TooLarge: return "金額が10桁を超える";
    case DebitLeftOutReason::Fraction: return "1円未満の端数";
    case DebitLeftOutReason::HolderName: return "預金者名に使えない文字";
    case DebitLeftOutReason::CustomerNumber: return "顧客番号が20桁までの数字でない";
  }
  // Reached by a value outside the enum. With no default case, a compiler that checks switches can
  // point out a new reason without a text.
  return {};
}

QString DebitRequestStatement() { return kRequestStatement; }

// `billingMonth` has to be the very date the balance rows carry for the month: with a later day
// the statement would still find the row, but requestAmount would take it for an earlier month's.
DebitRequest BuildDebitRequest(Db& db, const QDate& billingMonth, const QDate& debitDate,
                               DebitAmountBasis basis) {
  DebitRequest request;
  request.billingMonth = billingMonth;
  request.debitDate = debitDate;
  QSqlQuery q = db.query(DebitRequestStatement(), {billingMonth, debitDate});
  while (q.next()) {
    const std::optional<Money> amount = requestAmount(q, billingMonth, basis);
    const bool hasAccount = !q.value(4).isNull();
    // Reads the row `q` stands on, so it has to be called before the next q.next().
    const auto leaveOut = [&](DebitLeftOutReason reason, const QString& detail = {}) {
      DebitLeftOut out;
      out.patientId = q.value(0).toInt();
      out.patientCode = q.value(1).toString();
      out.familyName = q.value(2).toString();
      out.firstName = q.value(3).toString();
      out.amount = amount;
      out.reason = reason;
      out.reasonText = DebitLeftOutReasonText(reason) + (detail.isEmpty() ? QString() : "（" + detail + "）");
      request.leftOut << out;
    };
    // A missing balance row counts as 0 in the checks, while leaveOut still records it as no
    // amount.
    const Money owed = amount.value_or(Money());
    // Without an account, a patient with nothing owed or a credit is dropped unlisted.
    if (!hasAccount) {
      if (owed > Money()) leaveOut(DebitLeftOutReason::NoAccount);
      continue;
    }
    // Comes before the amount checks, so a stopped patient is listed as stopped even when nothing
    // is owed.
    if (q.value(11).toInt() != 0) {
      leaveOut(DebitLeftOutReason::Stopped, q.value(12).toString());
      continue;
    }
    if (owed.isZero()) {
      leaveOut(DebitLeftOutReason::NothingOwed);
      continue;
    }
    if (owed < Money()) {
      leaveOut(DebitLeftOutReason::Credit);
      continue;
    }
    if (owed > kLargestDebitAmount) {
      leaveOut(DebitLeftOutReason::TooLarge);
      continue;
    }
    // Left out rather than rounded: the file holds whole yen, and 1,234.5 has no exact form there.
    if (!owed.isWholeYen()) {
      leaveOut(DebitLeftOutReason::Fraction);
      continue;
    }
    DebitRequestRow row;
    row.patientId = q.value(0).toInt();
    row.patientCode = q.value(1).toString();
    row.familyName = q.value(2).toString();
    row.firstName = q.value(3).toString();
    row.account.patientId = row.patientId;
    row.account.patientCode = row.patientCode;
    row.account.version = q.value(4).toInt();
    row.account.bankCode = q.value(5).toString();
    row.account.branchCode = q.value(6).toString();
    row.account.accountType = q.value(7).toString();
    row.account.accountNumber = q.value(8).toString();
    row.account.holderName = q.value(9).toString();
    row.account.customerNumber = q.value(10).toString();
    // DebitRequestBytes applies the same rule but throws for the whole file; checked here, a bad
    // name costs just this patient's debit.
    if (!BankTextRefusal(kHolderNameField, row.account.holderName).isEmpty()) {
      leaveOut(DebitLeftOutReason::HolderName);
      continue;
    }
    row.customerNumber = EffectiveCustomerNumber(row.account, row.patientCode);
    static const QRegularExpression customerDigits(QStringLiteral("^[0-9]{1,20}$"));
    if (!customerDigits.match(row.customerNumber).hasMatch()) {
      leaveOut(DebitLeftOutReason::CustomerNumber);
      continue;
    }
    row.amount = owed;
    // The join takes earlier debit dates alone, so a request already logged for this same date
    // does not turn a 1 into a 0.
    if (q.value(22).isNull()) {
      row.newCode = '1';
    } else {
      PatientAccount last;
      last.bankCode = q.value(18).toString();
      last.branchCode = q.value(19).toString();
      last.accountType = q.value(20).toString();
      last.accountNumber = q.value(21).toString();
      row.newCode = last.sameBankAccount(row.account) ? '0' : '2';
    }
    request.total = request.total + row.amount;
    request.rows << row;
  }
  // next() also returns false on an error; without this check a list cut short would pass for the
  // whole month.
  CheckQuery(q);
  return request;
}
