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
  const QString debts =
      "SELECT PATIENT_ID, SORT_DATE, KIND, ID, AMT FROM ("
      " SELECT O.PATIENT_ID, DATE '1900-01-01' AS SORT_DATE, 0 AS KIND, 0 AS ID,"
      "  CAST(O.AMT AS NUMERIC(18,4)) AS AMT FROM (" + opening + ") O WHERE O.AMT>0"
      " UNION ALL SELECT PATIENT_ID, CLAIM_DATE, 1, 0, CAST(SUM(KINGAKU) AS NUMERIC(18,4))"
      "  FROM SEIKYU WHERE KINGAKU IS NOT NULL" + rows +
      "  GROUP BY PATIENT_ID, CLAIM_DATE HAVING SUM(KINGAKU)>0"
      " UNION ALL SELECT PATIENT_ID, CLAIM_DATE, 2, NYUKIN_ID, CAST(-KINGAKU AS NUMERIC(18,4))"
      "  FROM NYUKIN WHERE KINGAKU<0" + rows +
      ") ORDER BY 1, 2, 3, 4";
  const QString credits =
      "SELECT PATIENT_ID, SORT_DATE, KIND, ID, MONTH_OF, AMT FROM ("
      " SELECT O.PATIENT_ID, DATE '1900-01-01' AS SORT_DATE, 0 AS KIND, 0 AS ID,"
      "  CAST(NULL AS DATE) AS MONTH_OF, CAST(-O.AMT AS NUMERIC(18,4)) AS AMT"
      "  FROM (" + opening + ") O WHERE O.AMT<0"
      " UNION ALL SELECT PATIENT_ID, COALESCE(NYUKIN_DATE, CLAIM_DATE), 1, NYUKIN_ID, CLAIM_DATE,"
      "  CAST(KINGAKU AS NUMERIC(18,4)) FROM NYUKIN WHERE KINGAKU>0" + rows +
      " UNION ALL SELECT B.PATIENT_ID, B.CLAIM_DATE, 2, 0, B.CLAIM_DATE, B.AMT FROM ("
      "  SELECT PATIENT_ID, CLAIM_DATE, CAST(-SUM(KINGAKU) AS NUMERIC(18,4)) AS AMT"
      "  FROM SEIKYU WHERE KINGAKU IS NOT NULL" + rows +
      "  GROUP BY PATIENT_ID, CLAIM_DATE HAVING SUM(KINGAKU)<0) B"
      ") ORDER BY 1, 2, 3, 4";
  // A merge of the two lines, patient by patient: the head debt and the
  // head credit give a piece as large as the smaller of what is left of
  // them; a patient's debts with no credit left stay owed, credits with no
  // debt left are left over.
  return "EXECUTE BLOCK RETURNS (out_patient INTEGER,"
         " out_debt_kind SMALLINT, out_debt_date DATE, out_debt_id INTEGER,"
         " out_debt_amount VARCHAR(32), out_debt_offset VARCHAR(32),"
         " out_credit_kind SMALLINT, out_credit_date DATE, out_credit_id INTEGER,"
         " out_credit_month DATE, out_credit_amount VARCHAR(32), out_credit_offset VARCHAR(32),"
         " out_amount VARCHAR(32))\nAS\n" + QStringLiteral(R"(
DECLARE d_more SMALLINT = 1;
DECLARE d_patient INTEGER;
DECLARE d_date DATE;
DECLARE d_kind SMALLINT;
DECLARE d_id INTEGER;
DECLARE d_amount NUMERIC(18,4);
DECLARE d_left NUMERIC(18,4);
DECLARE c_more SMALLINT = 1;
DECLARE c_patient INTEGER;
DECLARE c_date DATE;
DECLARE c_kind SMALLINT;
DECLARE c_id INTEGER;
DECLARE c_month DATE;
DECLARE c_amount NUMERIC(18,4);
DECLARE c_left NUMERIC(18,4);
DECLARE piece NUMERIC(18,4);
DECLARE take_debt SMALLINT;
DECLARE take_credit SMALLINT;
)") + "DECLARE debts CURSOR FOR (" + debts + ");\n"
         "DECLARE credits CURSOR FOR (" + credits + ");\n" + QStringLiteral(R"(
BEGIN
  OPEN debts;
  OPEN credits;
  FETCH debts INTO d_patient, d_date, d_kind, d_id, d_amount;
  IF (ROW_COUNT = 0) THEN d_more = 0;
  d_left = d_amount;
  FETCH credits INTO c_patient, c_date, c_kind, c_id, c_month, c_amount;
  IF (ROW_COUNT = 0) THEN c_more = 0;
  c_left = c_amount;
  WHILE (d_more = 1 OR c_more = 1) DO
  BEGIN
    take_debt = IIF(d_more = 1 AND (c_more = 0 OR d_patient <= c_patient), 1, 0);
    take_credit = IIF(c_more = 1 AND (d_more = 0 OR c_patient <= d_patient), 1, 0);
    IF (take_debt = 1 AND take_credit = 1) THEN
      piece = MINVALUE(d_left, c_left);
    ELSE IF (take_debt = 1) THEN
      piece = d_left;
    ELSE
      piece = c_left;
    out_amount = CAST(piece AS VARCHAR(32));
    IF (take_debt = 1) THEN
    BEGIN
      out_patient = d_patient;
      out_debt_kind = d_kind;
      out_debt_date = IIF(d_kind = 0, NULL, d_date);
      out_debt_id = d_id;
      out_debt_amount = CAST(d_amount AS VARCHAR(32));
      out_debt_offset = CAST(d_amount - d_left AS VARCHAR(32));
    END
    ELSE
    BEGIN
      out_debt_kind = NULL;
      out_debt_date = NULL;
      out_debt_id = NULL;
      out_debt_amount = NULL;
      out_debt_offset = NULL;
    END
    IF (take_credit = 1) THEN
    BEGIN
      out_patient = c_patient;
      out_credit_kind = c_kind;
      out_credit_date = IIF(c_kind = 0, NULL, c_date);
      out_credit_id = c_id;
      out_credit_month = c_month;
      out_credit_amount = CAST(c_amount AS VARCHAR(32));
      out_credit_offset = CAST(c_amount - c_left AS VARCHAR(32));
    END
    ELSE
    BEGIN
      out_credit_kind = NULL;
      out_credit_date = NULL;
      out_credit_id = NULL;
      out_credit_month = NULL;
      out_credit_amount = NULL;
      out_credit_offset = NULL;
    END
    SUSPEND;
    IF (take_debt = 1) THEN
    BEGIN
      d_left = d_left - piece;
      IF (d_left = 0) THEN
      BEGIN
        FETCH debts INTO d_patient, d_date, d_kind, d_id, d_amount;
        IF (ROW_COUNT = 0) THEN d_more = 0;
        d_left = d_amount;
      END
    END
    IF (take_credit = 1) THEN
    BEGIN
      c_left = c_left - piece;
      IF (c_left = 0) THEN
      BEGIN
        FETCH credits INTO c_patient, c_date, c_kind, c_id, c_month, c_amount;
        IF (ROW_COUNT = 0) THEN c_more = 0;
        c_left = c_amount;
      END
    END
  END
  CLOSE debts;
  CLOSE credits;
END)");
}

Money AllocationMoney(const QVariant& value) { return MoneyFromFieldOrZero(value); }

}  // namespace

void ReadAllocation(Db& db, const AllocationScope& scope,
                    const std::function<void(const AllocationPiece&)>& each) {
  QSet<std::int32_t> wanted;
  const bool filterHere = scope.patientIds && scope.patientIds->size() > kAllocationIdListLimit;
  if (filterHere) wanted = QSet<std::int32_t>(scope.patientIds->begin(), scope.patientIds->end());
  QSqlQuery q = db.query(AllocationBlock(scope));
  while (q.next()) {
    AllocationPiece piece;
    piece.patientId = q.value(0).toInt();
    if (filterHere && !wanted.contains(piece.patientId)) continue;
    if (!q.isNull(1)) {
      piece.debtKind = static_cast<DebtKind>(q.value(1).toInt());
      piece.debtMonth = q.value(2).toDate();
      piece.debtId = piece.debtKind == DebtKind::PaidBack ? q.value(3).toInt() : 0;
      piece.debtAmount = AllocationMoney(q.value(4));
      piece.debtOffset = AllocationMoney(q.value(5));
    }
    if (!q.isNull(6)) {
      piece.creditKind = static_cast<CreditKind>(q.value(6).toInt());
      piece.creditDate = q.value(7).toDate();
      piece.paymentId = piece.creditKind == CreditKind::Payment ? q.value(8).toInt() : 0;
      piece.creditMonth = q.value(9).toDate();
      piece.creditAmount = AllocationMoney(q.value(10));
      piece.creditOffset = AllocationMoney(q.value(11));
    }
    piece.amount = AllocationMoney(q.value(12));
    each(piece);
  }
  CheckQuery(q);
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
