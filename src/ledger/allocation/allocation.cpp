#include "ledger/allocation/allocation.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <tuple>

#include "core/billing_month.h"
#include "core/claim_type.h"
#include "db/database.h"
#include "ledger/common/patient_filter.h"

namespace {

// Conditions written " AND …" as a WHERE clause.
QString WhereOf(const QString& conditions) {
  return conditions.isEmpty() ? QString() : " WHERE" + conditions.mid(4);
}

// Amounts travel as whole units of 1/10000 yen.  The yen and the part of a
// yen are scaled apart: NUMERIC(18,4) times 10000 keeps four decimals and
// overflows from 922,337,203,685 yen on.
QString UnitsSql(const QString& amount) {
  const QString a = "(" + amount + ")";
  return "(CAST(TRUNC(" + a + ") AS BIGINT) * 10000 + CAST((" + a + " - TRUNC(" + a +
         ")) * 10000 AS BIGINT))";
}

// The three statements of a scope, each in patient order with the patient
// id first: the opening balances, the bills (a billing month's sum) and the
// payments.  Rows without an amount, and sums of 0, take no part.
struct AllocationQueries {
  QString openings, bills, payments;
  QVariantList openingValues, billValues, paymentValues;
};

// " AND <alias>CLAIM_DATE<?" for a scope up to a month, its date appended
// to `values`.  A row dated within a month counts in that month.
QString MonthCondition(const AllocationScope& scope, const QString& alias, QVariantList& values) {
  if (!scope.upToMonth) return QString();
  values << AddMonths(MonthStart(*scope.upToMonth), 1);
  return " AND " + alias + "CLAIM_DATE<?";
}

AllocationQueries QueriesOf(const AllocationScope& scope, const PatientIdFilter& patients) {
  AllocationQueries q;
  // Each condition appends its values as it is written: the statements'
  // placeholders in order.
  // The 前月残高 of each patient's earliest balance row, one probe of the
  // (patient, month) key per patient, read once as exact text.
  const QString openingMonths = MonthCondition(scope, "Y.", q.openingValues);
  q.openings = "SELECT P.PATIENT_ID, " +
               ExactMoneySql("(SELECT FIRST 1 Y.ZENZAN FROM ZANDAKA Y"
                             " WHERE Y.PATIENT_ID=P.PATIENT_ID" + openingMonths +
                             " ORDER BY Y.PATIENT_ID, Y.CLAIM_DATE)") +
               " FROM PATIENT P" + WhereOf(patients.condition("P.PATIENT_ID", q.openingValues)) +
               " ORDER BY P.PATIENT_ID";
  QString billRows = patients.condition("PATIENT_ID", q.billValues);
  billRows += MonthCondition(scope, QString(), q.billValues);
  q.bills = "SELECT PATIENT_ID, CLAIM_DATE, " + UnitsSql("SUM(KINGAKU)") + " FROM SEIKYU" +
            WhereOf(billRows) +
            " GROUP BY PATIENT_ID, CLAIM_DATE HAVING SUM(KINGAKU)<>0"
            " ORDER BY PATIENT_ID, CLAIM_DATE";
  QString paymentRows = patients.condition("PATIENT_ID", q.paymentValues);
  paymentRows += MonthCondition(scope, QString(), q.paymentValues);
  q.payments = "SELECT PATIENT_ID, NYUKIN_ID, CLAIM_DATE, NYUKIN_DATE, " + UnitsSql("KINGAKU") +
               " FROM NYUKIN WHERE KINGAKU<>0" + paymentRows + " ORDER BY PATIENT_ID";
  return q;
}

// A debt or a credit of one patient.  Each line stands by day, then kind
// (the kinds' order in DebtKind and CreditKind), then id; the opening
// balance on a day before every bill.
struct LedgerLine {
  QDate day;
  int kind = 0;
  std::int32_t id = 0;
  QDate month;  // the billing month (CLAIM_DATE) of a bill or a nyukin row
  Money amount;

  bool operator<(const LedgerLine& other) const {
    return std::tie(day, kind, id) < std::tie(other.day, other.kind, other.id);
  }
};

const QDate kOpeningDay(1900, 1, 1);

struct PatientLedger {
  std::int32_t patientId = 0;
  QList<LedgerLine> debts, credits;
};

// A statement whose rows come in patient order (the id in the first
// column), read a patient at a time.
class PatientRows {
 public:
  explicit PatientRows(QSqlQuery query) : query_(std::move(query)) { advance(); }

  bool hasMore() const { return more_; }
  std::int32_t patient() const { return patient_; }

  // Hands each row of `patientId` to `take` and moves past them.
  template <typename Take>
  void takePatient(std::int32_t patientId, Take&& take) {
    for (; more_ && patient_ == patientId; advance()) take(query_);
  }

 private:
  void advance() {
    more_ = query_.next();
    if (more_) patient_ = query_.value(0).toInt();
    else CheckQuery(query_);
  }

  QSqlQuery query_;
  bool more_ = false;
  std::int32_t patient_ = 0;
};

Money UnitsOf(const QSqlQuery& q, int column) {
  return Money::fromUnits(q.value(column).toLongLong());
}

void AddOpening(PatientLedger& ledger, const QSqlQuery& q) {
  const Money amount = MoneyFromFieldOrZero(q.value(1));
  if (amount.isZero()) return;
  if (amount > Money())
    ledger.debts << LedgerLine{kOpeningDay, int(DebtKind::Opening), 0, QDate(), amount};
  else
    ledger.credits << LedgerLine{kOpeningDay, int(CreditKind::Opening), 0, QDate(), -amount};
}

// A month whose bill comes out below 0 is a credit on that day.
void AddBill(PatientLedger& ledger, const QSqlQuery& q) {
  const QDate month = q.value(1).toDate();
  const Money amount = UnitsOf(q, 2);
  if (amount > Money())
    ledger.debts << LedgerLine{month, int(DebtKind::Bill), 0, month, amount};
  else
    ledger.credits << LedgerLine{month, int(CreditKind::NegativeBill), 0, month, -amount};
}

// Money paid back stands after its month's bill; a payment without a date
// counts on its billing month's day.
void AddPayment(PatientLedger& ledger, const QSqlQuery& q) {
  const std::int32_t id = q.value(1).toInt();
  const QDate month = q.value(2).toDate();
  const Money amount = UnitsOf(q, 4);
  if (amount < Money()) {
    ledger.debts << LedgerLine{month, int(DebtKind::PaidBack), id, month, -amount};
    return;
  }
  const QDate paidOn = q.value(3).isNull() ? month : q.value(3).toDate();
  ledger.credits << LedgerLine{paidOn, int(CreditKind::Payment), id, month, amount};
}

AllocationPiece PieceOf(std::int32_t patientId, const LedgerLine* debt, const LedgerLine* credit,
                        Money amount) {
  AllocationPiece piece;
  piece.patientId = patientId;
  piece.amount = amount;
  if (debt) {
    piece.debtKind = static_cast<DebtKind>(debt->kind);
    if (piece.debtKind != DebtKind::Opening) piece.debtMonth = debt->month;
    if (piece.debtKind == DebtKind::PaidBack) piece.debtId = debt->id;
    piece.debtAmount = debt->amount;
  }
  if (credit) {
    piece.creditKind = static_cast<CreditKind>(credit->kind);
    if (piece.creditKind != CreditKind::Opening) {
      piece.creditDate = credit->day;
      piece.creditMonth = credit->month;
    }
    if (piece.creditKind == CreditKind::Payment) piece.paymentId = credit->id;
    piece.creditAmount = credit->amount;
  }
  return piece;
}

// One patient's lines put in order and matched; each piece with where in
// its debt and its credit it starts.
void MatchPatient(PatientLedger& ledger, const std::function<void(const AllocationPiece&)>& each) {
  std::sort(ledger.debts.begin(), ledger.debts.end());
  std::sort(ledger.credits.begin(), ledger.credits.end());
  QList<Money> debts, credits;
  for (const LedgerLine& line : ledger.debts) debts << line.amount;
  for (const LedgerLine& line : ledger.credits) credits << line.amount;
  QList<Money> debtUsed(debts.size()), creditUsed(credits.size());
  for (const MatchedPiece& m : MatchOldestFirst(debts, credits)) {
    AllocationPiece piece =
        PieceOf(ledger.patientId, m.debt < 0 ? nullptr : &ledger.debts[m.debt],
                m.credit < 0 ? nullptr : &ledger.credits[m.credit], m.amount);
    if (m.debt >= 0) {
      piece.debtOffset = debtUsed[m.debt];
      debtUsed[m.debt] += m.amount;
    }
    if (m.credit >= 0) {
      piece.creditOffset = creditUsed[m.credit];
      creditUsed[m.credit] += m.amount;
    }
    each(piece);
  }
}

}  // namespace

void ReadAllocation(Db& db, const AllocationScope& scope,
                    const std::function<void(const AllocationPiece&)>& each) {
  const PatientIdFilter patients(scope.patientIds);
  if (scope.patientIds && scope.patientIds->isEmpty()) return;
  QSet<std::int32_t> wanted;
  if (scope.patientIds && patients.readsEveryPatient())
    wanted = QSet<std::int32_t>(scope.patientIds->begin(), scope.patientIds->end());
  // The three statements read one snapshot of the ledger.
  std::optional<Transaction> snapshot;
  if (!db.inTransaction()) snapshot.emplace(db);
  const AllocationQueries q = QueriesOf(scope, patients);
  PatientRows openings(db.query(q.openings, q.openingValues));
  PatientRows bills(db.query(q.bills, q.billValues));
  PatientRows payments(db.query(q.payments, q.paymentValues));
  while (openings.hasMore() || bills.hasMore() || payments.hasMore()) {
    PatientLedger ledger;
    ledger.patientId = std::numeric_limits<std::int32_t>::max();
    for (const PatientRows* rows : {&openings, &bills, &payments})
      if (rows->hasMore()) ledger.patientId = std::min(ledger.patientId, rows->patient());
    openings.takePatient(ledger.patientId, [&](const QSqlQuery& r) { AddOpening(ledger, r); });
    bills.takePatient(ledger.patientId, [&](const QSqlQuery& r) { AddBill(ledger, r); });
    payments.takePatient(ledger.patientId, [&](const QSqlQuery& r) { AddPayment(ledger, r); });
    if (wanted.isEmpty() || wanted.contains(ledger.patientId)) MatchPatient(ledger, each);
  }
}

QList<MatchedPiece> MatchOldestFirst(const QList<Money>& debts, const QList<Money>& credits) {
  // Moves `i` to the line's next line above 0, `left` to its amount.
  auto next = [](const QList<Money>& line, int& i, Money& left) {
    do ++i;
    while (i < line.size() && line[i] <= Money());
    left = i < line.size() ? line[i] : Money();
  };
  QList<MatchedPiece> pieces;
  int d = -1, c = -1;
  Money debtLeft, creditLeft;
  next(debts, d, debtLeft);
  next(credits, c, creditLeft);
  while (d < debts.size() && c < credits.size()) {
    const Money amount = std::min(debtLeft, creditLeft);
    pieces << MatchedPiece{d, c, amount};
    debtLeft -= amount;
    creditLeft -= amount;
    if (debtLeft.isZero()) next(debts, d, debtLeft);
    if (creditLeft.isZero()) next(credits, c, creditLeft);
  }
  for (; d < debts.size(); next(debts, d, debtLeft)) pieces << MatchedPiece{d, -1, debtLeft};
  for (; c < credits.size(); next(credits, c, creditLeft)) pieces << MatchedPiece{-1, c, creditLeft};
  return pieces;
}

int SettlementRank(int claimType) {
  if (claimType == kClaimTypeCare) return 0;
  if (claimType == kClaimTypeSelfPay) return 1;
  return 2;
}

QList<Money> SpreadOverRows(const QList<MonthRow>& rows, Money offset, Money amount) {
  // The rows in settlement order.
  QList<int> order(rows.size());
  for (int i = 0; i < rows.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int ra = SettlementRank(rows[a].claimType), rb = SettlementRank(rows[b].claimType);
    return ra != rb ? ra < rb : rows[a].id < rows[b].id;
  });
  // What of each positive row is left to settle once the negative rows have
  // lowered it: their own kind's rows first, the last of them first, then
  // the other rows from the last in the order.
  QList<Money> size(rows.size());
  for (int i = 0; i < rows.size(); ++i) size[i] = std::max(rows[i].amount, Money());
  auto lower = [&](Money& cut, auto&& accept) {
    for (int k = order.size() - 1; k >= 0 && cut > Money(); --k) {
      const int i = order[k];
      if (!accept(i)) continue;
      const Money taken = std::min(size[i], cut);
      size[i] -= taken;
      cut -= taken;
    }
  };
  Money unplaced;
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].amount >= Money()) continue;
    Money cut = -rows[i].amount;
    const int rank = SettlementRank(rows[i].claimType);
    lower(cut, [&](int j) { return SettlementRank(rows[j].claimType) == rank; });
    unplaced += cut;
  }
  lower(unplaced, [](int) { return true; });
  // The piece covers [offset, offset + amount) of the month's debt; each row
  // holds its stretch of it in order.
  QList<Money> parts(rows.size());
  Money start;
  const Money from = offset, to = offset + amount;
  for (int i : order) {
    const Money end = start + size[i];
    const Money lo = std::max(start, from), hi = std::min(end, to);
    if (hi > lo) parts[i] = hi - lo;
    start = end;
  }
  // A row as billed in a month settled in full: the negative row shows
  // itself, and the rows it lowered show as billed.  The piece that settles
  // the month's end takes that difference.
  if (from < start && to >= start) {
    for (int i = 0; i < rows.size(); ++i) parts[i] += rows[i].amount - size[i];
  }
  return parts;
}
