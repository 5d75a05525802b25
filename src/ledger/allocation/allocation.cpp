#include "ledger/allocation/allocation.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "core/billing_month.h"
#include "core/claim_type.h"
#include "db/database.h"

namespace {

// Beyond this many patients the block reads every patient and the pieces of
// the others are passed over: a longer IN list than the server takes.
constexpr int kAllocationIdListLimit = 1000;

// The opening balance of every patient: the 前月残高 of the earliest balance
// row (in the scope), one probe of the (patient, month) key per patient.
// `condition` with its table's alias put in for "{t}".
QString OnAlias(QString condition, const QString& alias) {
  return condition.replace(QStringLiteral("{t}"), alias);
}

QString OpeningSql(const QString& patientCondition, const QString& monthCondition) {
  return "SELECT P.PATIENT_ID, (SELECT FIRST 1 COALESCE(Y.ZENZAN, 0) FROM ZANDAKA Y"
         " WHERE Y.PATIENT_ID=P.PATIENT_ID" + OnAlias(monthCondition, "Y.") +
         " ORDER BY Y.PATIENT_ID, Y.CLAIM_DATE) AS AMT FROM PATIENT P WHERE 1=1" +
         OnAlias(patientCondition, "P.");
}

QString AllocationBlock(const AllocationScope& scope) {
  // "{t}" takes the table's alias.
  QString patients;
  if (scope.patientIds && scope.patientIds->size() <= kAllocationIdListLimit) {
    QStringList ids;
    for (std::int32_t id : *scope.patientIds) ids << QString::number(id);
    if (ids.isEmpty()) ids << QStringLiteral("NULL");
    patients = " AND {t}PATIENT_ID IN (" + ids.join(',') + ")";
  }
  // A row dated within a month counts in that month.
  const QString months =
      scope.upToMonth
          ? " AND {t}CLAIM_DATE<" + SqlDate(AddMonths(MonthStart(*scope.upToMonth), 1))
          : QString();
  const QString opening = OpeningSql(patients, months);
  const QString rows = OnAlias(patients + months, QString());
  // The bills: each billing month's sum, in (patient, month) order.
  const QString bills =
      "SELECT PATIENT_ID, CLAIM_DATE, CAST(SUM(KINGAKU) AS NUMERIC(18,4)) AS AMT FROM SEIKYU"
      " WHERE KINGAKU IS NOT NULL" + rows +
      " GROUP BY PATIENT_ID, CLAIM_DATE HAVING SUM(KINGAKU)>0 ORDER BY 1, 2";
  // The other debts, few: opening balances and money paid back.
  const QString others =
      "SELECT PATIENT_ID, SORT_DATE, KIND, ID, AMT FROM ("
      " SELECT O.PATIENT_ID, DATE '1900-01-01' AS SORT_DATE, 0 AS KIND, 0 AS ID,"
      "  CAST(O.AMT AS NUMERIC(18,4)) AS AMT FROM (" + opening + ") O WHERE O.AMT>0"
      " UNION ALL SELECT PATIENT_ID, CLAIM_DATE, 2, NYUKIN_ID, CAST(-KINGAKU AS NUMERIC(18,4))"
      "  FROM NYUKIN WHERE KINGAKU<0" + rows +
      ") ORDER BY 1, 2, 3, 4";
  // A month whose bill comes out below 0 has a row below 0: found from
  // those rows without grouping every bill.
  const QString credits =
      "SELECT PATIENT_ID, SORT_DATE, KIND, ID, MONTH_OF, AMT FROM ("
      " SELECT O.PATIENT_ID, DATE '1900-01-01' AS SORT_DATE, 0 AS KIND, 0 AS ID,"
      "  CAST(NULL AS DATE) AS MONTH_OF, CAST(-O.AMT AS NUMERIC(18,4)) AS AMT"
      "  FROM (" + opening + ") O WHERE O.AMT<0"
      " UNION ALL SELECT PATIENT_ID, COALESCE(NYUKIN_DATE, CLAIM_DATE), 1, NYUKIN_ID, CLAIM_DATE,"
      "  CAST(KINGAKU AS NUMERIC(18,4)) FROM NYUKIN WHERE KINGAKU>0" + rows +
      " UNION ALL SELECT B.PATIENT_ID, B.CLAIM_DATE, 2, 0, B.CLAIM_DATE,"
      "  CAST(-B.AMT AS NUMERIC(18,4)) FROM ("
      "  SELECT N.PATIENT_ID, N.CLAIM_DATE, (SELECT SUM(S.KINGAKU) FROM SEIKYU S"
      "   WHERE S.PATIENT_ID=N.PATIENT_ID AND S.CLAIM_DATE=N.CLAIM_DATE) AS AMT"
      "  FROM (SELECT DISTINCT PATIENT_ID, CLAIM_DATE FROM SEIKYU WHERE KINGAKU<0" + rows +
      "  ) N) B WHERE B.AMT<0"
      ") ORDER BY 1, 2, 3, 4";
  // The next debt: the bills and the other debts merged in the debts'
  // order (a month's money paid back after its bill).
  const QString nextDebt = QStringLiteral(R"(
    IF (b_more = 1 AND (o_more = 0 OR b_patient < o_patient OR (b_patient = o_patient
        AND (b_date < o_date OR (b_date = o_date AND o_kind = 2))))) THEN
    BEGIN
      d_patient = b_patient; d_date = b_date; d_kind = 1; d_id = 0; d_left = b_amount; d_more = 1;
      FETCH bills INTO b_patient, b_date, b_amount;
      IF (ROW_COUNT = 0) THEN b_more = 0;
    END
    ELSE IF (o_more = 1) THEN
    BEGIN
      d_patient = o_patient; d_date = o_date; d_kind = o_kind; d_id = o_id; d_left = o_amount;
      d_more = 1;
      FETCH others INTO o_patient, o_date, o_kind, o_id, o_amount;
      IF (ROW_COUNT = 0) THEN o_more = 0;
    END
    ELSE d_more = 0;
    d_new = 1;
)");
  const QString nextCredit = QStringLiteral(R"(
    FETCH credits INTO c_patient, c_date, c_kind, c_id, c_month, c_left;
    IF (ROW_COUNT = 0) THEN c_more = 0;
    c_new = 1;
)");
  // A merge of the two lines, patient by patient: the head debt and the
  // head credit give a piece as large as the smaller of what is left of
  // them; a patient's debts with no credit left stay owed, credits with no
  // debt left are left over.  A piece names its debt (and its credit) only
  // when it is the first of it, else NULL; -1 for none.  The client works
  // out the offsets and the whole amounts from the pieces: a debt's pieces
  // come one after another, and so do a credit's.
  return "EXECUTE BLOCK RETURNS (out_patient INTEGER,"
         " out_debt_kind SMALLINT, out_debt_date DATE, out_debt_id INTEGER,"
         " out_credit_kind SMALLINT, out_credit_date DATE, out_credit_id INTEGER,"
         " out_credit_month DATE, out_amount VARCHAR(32))\nAS\n" + QStringLiteral(R"(
DECLARE b_more SMALLINT = 1;
DECLARE b_patient INTEGER;
DECLARE b_date DATE;
DECLARE b_amount NUMERIC(18,4);
DECLARE o_more SMALLINT = 1;
DECLARE o_patient INTEGER;
DECLARE o_date DATE;
DECLARE o_kind SMALLINT;
DECLARE o_id INTEGER;
DECLARE o_amount NUMERIC(18,4);
DECLARE d_more SMALLINT = 1;
DECLARE d_new SMALLINT;
DECLARE d_patient INTEGER;
DECLARE d_date DATE;
DECLARE d_kind SMALLINT;
DECLARE d_id INTEGER;
DECLARE d_left NUMERIC(18,4);
DECLARE c_more SMALLINT = 1;
DECLARE c_new SMALLINT;
DECLARE c_patient INTEGER;
DECLARE c_date DATE;
DECLARE c_kind SMALLINT;
DECLARE c_id INTEGER;
DECLARE c_month DATE;
DECLARE c_left NUMERIC(18,4);
DECLARE piece NUMERIC(18,4);
DECLARE take_debt SMALLINT;
DECLARE take_credit SMALLINT;
)") + "DECLARE bills CURSOR FOR (" + bills + ");\n"
         "DECLARE others CURSOR FOR (" + others + ");\n"
         "DECLARE credits CURSOR FOR (" + credits + ");\n" + QStringLiteral(R"(
BEGIN
  OPEN bills;
  OPEN others;
  OPEN credits;
  FETCH bills INTO b_patient, b_date, b_amount;
  IF (ROW_COUNT = 0) THEN b_more = 0;
  FETCH others INTO o_patient, o_date, o_kind, o_id, o_amount;
  IF (ROW_COUNT = 0) THEN o_more = 0;
)") + nextDebt + nextCredit + QStringLiteral(R"(
  WHILE (d_more = 1 OR c_more = 1) DO
  BEGIN
    take_debt = IIF(d_more = 1 AND (c_more = 0 OR d_patient <= c_patient), 1, 0);
    take_credit = IIF(c_more = 1 AND (d_more = 0 OR c_patient <= d_patient), 1, 0);
    IF (take_debt = 1) THEN
    BEGIN
      out_patient = d_patient;
      piece = d_left;
      IF (d_new = 1) THEN
      BEGIN
        out_debt_kind = d_kind;
        out_debt_date = d_date;
        out_debt_id = d_id;
        d_new = 0;
      END
      ELSE
      BEGIN
        out_debt_kind = NULL;
        out_debt_date = NULL;
        out_debt_id = NULL;
      END
    END
    ELSE
    BEGIN
      out_debt_kind = -1;
      out_debt_date = NULL;
      out_debt_id = NULL;
    END
    IF (take_credit = 1) THEN
    BEGIN
      out_patient = c_patient;
      IF (take_debt = 0 OR c_left < d_left) THEN piece = c_left;
      IF (c_new = 1) THEN
      BEGIN
        out_credit_kind = c_kind;
        out_credit_date = c_date;
        out_credit_id = c_id;
        out_credit_month = c_month;
        c_new = 0;
      END
      ELSE
      BEGIN
        out_credit_kind = NULL;
        out_credit_date = NULL;
        out_credit_id = NULL;
        out_credit_month = NULL;
      END
    END
    ELSE
    BEGIN
      out_credit_kind = -1;
      out_credit_date = NULL;
      out_credit_id = NULL;
      out_credit_month = NULL;
    END
    out_amount = piece;
    SUSPEND;
    IF (take_debt = 1) THEN
    BEGIN
      d_left = d_left - piece;
      IF (d_left = 0) THEN
      BEGIN)") + nextDebt + QStringLiteral(R"(
      END
    END
    IF (take_credit = 1) THEN
    BEGIN
      c_left = c_left - piece;
      IF (c_left = 0) THEN
      BEGIN)") + nextCredit + QStringLiteral(R"(
      END
    END
  END
  CLOSE bills;
  CLOSE others;
  CLOSE credits;
END)");
}

// A patient's pieces with their offsets and whole amounts: a debt's pieces
// and a credit's each stand one after another.
void CompletePatientPieces(QList<AllocationPiece>& pieces) {
  auto sameDebt = [](const AllocationPiece& a, const AllocationPiece& b) {
    return a.debtKind == b.debtKind && a.debtMonth == b.debtMonth && a.debtId == b.debtId;
  };
  auto sameCredit = [](const AllocationPiece& a, const AllocationPiece& b) {
    return a.creditKind == b.creditKind && a.creditDate == b.creditDate &&
           a.paymentId == b.paymentId && a.creditMonth == b.creditMonth;
  };
  for (int i = 0; i < pieces.size();) {
    int end = i;
    Money offset;
    if (pieces[i].debtKind == DebtKind::None) {
      ++i;
      continue;
    }
    while (end < pieces.size() && sameDebt(pieces[end], pieces[i])) {
      pieces[end].debtOffset = offset;
      offset += pieces[end].amount;
      ++end;
    }
    for (int k = i; k < end; ++k) pieces[k].debtAmount = offset;
    i = end;
  }
  for (int i = 0; i < pieces.size();) {
    int end = i;
    Money offset;
    if (pieces[i].creditKind == CreditKind::None) {
      ++i;
      continue;
    }
    while (end < pieces.size() && sameCredit(pieces[end], pieces[i])) {
      pieces[end].creditOffset = offset;
      offset += pieces[end].amount;
      ++end;
    }
    for (int k = i; k < end; ++k) pieces[k].creditAmount = offset;
    i = end;
  }
}

}  // namespace

void ReadAllocation(Db& db, const AllocationScope& scope,
                    const std::function<void(const AllocationPiece&)>& each) {
  QSet<std::int32_t> wanted;
  const bool filterHere = scope.patientIds && scope.patientIds->size() > kAllocationIdListLimit;
  if (filterHere) wanted = QSet<std::int32_t>(scope.patientIds->begin(), scope.patientIds->end());
  QList<AllocationPiece> patient;
  AllocationPiece debt, credit;  // the debt and the credit of the last piece
  auto flush = [&] {
    CompletePatientPieces(patient);
    for (const AllocationPiece& piece : patient) each(piece);
    patient.clear();
  };
  QSqlQuery q = db.query(AllocationBlock(scope));
  while (q.next()) {
    AllocationPiece piece;
    piece.patientId = q.value(0).toInt();
    if (filterHere && !wanted.contains(piece.patientId)) continue;
    if (!patient.isEmpty() && patient.first().patientId != piece.patientId) flush();
    // A piece names its debt and its credit when it is their first.
    if (!q.isNull(1)) {
      debt = AllocationPiece{};
      debt.debtKind = static_cast<DebtKind>(q.value(1).toInt());
      if (debt.debtKind != DebtKind::Opening && debt.debtKind != DebtKind::None)
        debt.debtMonth = q.value(2).toDate();
      if (debt.debtKind == DebtKind::PaidBack) debt.debtId = q.value(3).toInt();
    }
    if (!q.isNull(4)) {
      credit = AllocationPiece{};
      credit.creditKind = static_cast<CreditKind>(q.value(4).toInt());
      if (credit.creditKind != CreditKind::Opening && credit.creditKind != CreditKind::None) {
        credit.creditDate = q.value(5).toDate();
        credit.creditMonth = q.value(7).toDate();
      }
      if (credit.creditKind == CreditKind::Payment) credit.paymentId = q.value(6).toInt();
    }
    piece.debtKind = debt.debtKind;
    piece.debtMonth = debt.debtMonth;
    piece.debtId = debt.debtId;
    piece.creditKind = credit.creditKind;
    piece.creditDate = credit.creditDate;
    piece.creditMonth = credit.creditMonth;
    piece.paymentId = credit.paymentId;
    piece.amount = MoneyFromFieldOrZero(q.value(8));
    patient << piece;
  }
  CheckQuery(q);
  flush();
}

QList<Money> OwedAfterOldestFirst(const QList<Money>& debts, Money credits) {
  QList<Money> owed;
  owed.reserve(debts.size());
  Money left = std::max(credits, Money());
  for (Money debt : debts) {
    const Money size = std::max(debt, Money());
    const Money settled = std::min(size, left);
    left -= settled;
    owed << size - settled;
  }
  return owed;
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
