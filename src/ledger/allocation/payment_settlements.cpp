/*
 * Turns the pieces of the allocation into one settlement per payment, and breaks each settled bill
 * down to its billed rows. The work runs in two passes. While ReadAllocation streams, payments and
 * their debts are collected and each bill piece is noted with its place in the result. After the
 * stream ends, the rows of the months noted are read together, and SpreadOverRows shares each
 * piece over its month. The sort into patient and date order comes last, because the noted places
 * are positions in the unsorted list.
 */
#include "ledger/allocation/payment_settlements.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <tuple>

#include "core/billing_month.h"
#include "core/claim_type.h"
#include "db/database.h"
#include "ledger/common/patient_filter.h"

namespace {

// One billed row in two shapes: `row` is what SpreadOverRows takes, `settled` is the template for
// the result, whose amount is filled in only on a copy.
struct SettlementRowFull {
  MonthRow row;
  SettledRow settled;
  QDate targetDate;  // as stored, for the order
};

using PatientMonth = QPair<std::int32_t, QDate>;

// The rows of the billing months settled, per patient and month, in the
// detail editor's order.  One statement: the months (few) in an IN list,
// the patients by id when they are few, else picked here.  Each month's few
// rows are put in order here: sorting every row of a year on the server
// took longer than reading them.
QHash<PatientMonth, QList<SettlementRowFull>> ReadSettledMonthRows(
    Db& db, const QSet<PatientMonth>& wanted) {
  QHash<PatientMonth, QList<SettlementRowFull>> rows;
  // Without months the IN list would be empty, which is not valid SQL.
  if (wanted.isEmpty()) return rows;
  QSet<QDate> months;
  QSet<std::int32_t> patientSet;
  for (const PatientMonth& pm : wanted) {
    months.insert(pm.second);
    patientSet.insert(pm.first);
  }
  QStringList marks;
  QVariantList values;
  for (const QDate& d : months) {
    marks << "?";
    values << d;
  }
  // Takes `values` after the months are in it, as its text also follows the month marks in the
  // statement.
  const QString patients = PatientIdFilter(QList<std::int32_t>(patientSet.begin(), patientSet.end()))
                               .condition("S.PATIENT_ID", values);
  QSqlQuery q = db.query(
      "SELECT S.PATIENT_ID, S.CLAIM_DATE, S.SEIKYU_ID, S.CLAIM_TYPE, S.TARGET_DATE,"
      " S.PROVIDER_ID, V.PROVIDER_NAME, S.REMARKS, " + ExactMoneySql("S.KINGAKU") +
      " FROM SEIKYU S LEFT JOIN PROVIDER V ON V.PROVIDER_ID=S.PROVIDER_ID"
      " WHERE S.KINGAKU IS NOT NULL AND S.CLAIM_DATE IN (" + marks.join(',') + ")" + patients,
      values);
  while (q.next()) {
    const PatientMonth key(q.value(0).toInt(), q.value(1).toDate());
    // Months and patients are filtered separately, so the rows can hold pairs not asked for:
    // wanting patient 1 for April and patient 2 for May also matches patient 1's May.
    if (!wanted.contains(key)) continue;
    SettlementRowFull r;
    r.row.id = q.value(2).toInt();
    r.row.claimType = q.value(3).toInt();
    r.row.amount = MoneyFromFieldOrZero(q.value(8));
    r.settled.billedRowId = r.row.id;
    r.settled.claimType = r.row.claimType;
    r.targetDate = q.value(4).toDate();
    r.settled.serviceMonth = r.targetDate.isValid() ? MonthStart(r.targetDate) : QDate();
    r.settled.providerId = q.value(5).toString().trimmed();
    r.settled.providerName = q.value(6).toString().trimmed();
    r.settled.remarks = q.value(7).toString().trimmed();
    rows[key].append(r);
  }
  CheckQuery(q);
  // A row without a service month first, as the editor lists it.
  for (QList<SettlementRowFull>& month : rows)
    std::sort(month.begin(), month.end(), [](const SettlementRowFull& a, const SettlementRowFull& b) {
      return std::tuple(a.targetDate.isValid(), a.targetDate, a.row.claimType, a.row.id) <
             std::tuple(b.targetDate.isValid(), b.targetDate, b.row.claimType, b.row.id);
    });
  return rows;
}

}  // namespace

Money SettledDebt::ofKind(int claimType) const {
  Money sum;
  for (const SettledRow& r : rows)
    if (r.claimType == claimType) sum += r.amount;
  return sum;
}

// Together with ofKind for care and for self-pay this counts each row exactly once.
Money SettledDebt::other() const {
  Money sum;
  for (const SettledRow& r : rows)
    if (r.claimType != kClaimTypeCare && r.claimType != kClaimTypeSelfPay) sum += r.amount;
  return sum;
}

QList<PaymentSettlement> ReadPaymentSettlements(
    Db& db, const AllocationScope& scope,
    const std::function<bool(const AllocationPiece& piece)>& wanted) {
  QList<PaymentSettlement> payments;
  // Where each bill piece goes: the payment, its settled debt, the piece.
  struct BillPiece {
    // Positions rather than pointers, since both lists still grow while pieces arrive and may move
    // their elements.
    int payment;
    int debt;
    PatientMonth month;
    Money offset;
    Money amount;
  };
  QList<BillPiece> billPieces;
  QHash<QPair<std::int32_t, std::int32_t>, int> indexOf;  // (patient, payment id)
  // A patient's payments arrive in debt order; they are put in date order
  // once read.
  ReadAllocation(db, scope, [&](const AllocationPiece& p) {
    // `wanted` is asked for each piece, so it must answer alike for all pieces of a payment, or
    // the settlement comes out incomplete.
    if (p.creditKind != CreditKind::Payment || !wanted(p)) return;
    const auto key = qMakePair(p.patientId, p.paymentId);
    auto it = indexOf.constFind(key);
    int index;
    if (it == indexOf.cend()) {
      PaymentSettlement s;
      s.patientId = p.patientId;
      s.paymentId = p.paymentId;
      s.paidOn = p.creditDate;
      s.enteredMonth = p.creditMonth;
      // The whole payment, the same on each of its pieces, so it is set once and not summed.
      s.amount = p.creditAmount;
      payments.append(s);
      index = payments.size() - 1;
      indexOf.insert(key, index);
    } else {
      index = it.value();
    }
    PaymentSettlement& s = payments[index];
    // A payment of 10,000 against bills of 6,000 and 3,000 gets two settled debts and 1,000 here.
    if (p.debtKind == DebtKind::None) {
      s.creditLeft += p.amount;
      return;
    }
    SettledDebt debt;
    debt.kind = p.debtKind;
    debt.billingMonth = p.debtMonth.isValid() ? MonthStart(p.debtMonth) : QDate();
    debt.amount = p.amount;
    s.settled.append(debt);
    if (p.debtKind == DebtKind::Bill)
      billPieces.append({index, int(s.settled.size()) - 1, PatientMonth(p.patientId, p.debtMonth),
                         p.debtOffset, p.amount});
  });

  QSet<PatientMonth> months;
  for (const BillPiece& b : billPieces) months.insert(b.month);
  const QHash<PatientMonth, QList<SettlementRowFull>> rows = ReadSettledMonthRows(db, months);
  for (const BillPiece& b : billPieces) {
    const QList<SettlementRowFull> monthRows = rows.value(b.month);
    QList<MonthRow> plain;
    for (const SettlementRowFull& r : monthRows) plain << r.row;
    // With a care row of 3,000 and a self-pay row of 2,000, a piece of 1,000 at offset 4,000 gives
    // parts 0 and 1,000: earlier credits already covered the care row.
    const QList<Money> parts = SpreadOverRows(plain, b.offset, b.amount);
    SettledDebt& debt = payments[b.payment].settled[b.debt];
    for (int i = 0; i < monthRows.size(); ++i) {
      if (parts[i].isZero()) continue;
      // A copy, because another payment may settle a further part of the same month.
      SettledRow r = monthRows[i].settled;
      r.amount = parts[i];
      debt.rows.append(r);
    }
  }
  std::stable_sort(payments.begin(), payments.end(),
                   [](const PaymentSettlement& a, const PaymentSettlement& b) {
                     if (a.patientId != b.patientId) return a.patientId < b.patientId;
                     if (a.paidOn != b.paidOn) return a.paidOn < b.paidOn;
                     return a.paymentId < b.paymentId;
                   });
  return payments;
}
