#include "ledger/allocation/allocation.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "core/billing_month.h"
#include "core/claim_type.h"
#include "db/database.h"
#include "ledger/schema/program_tables.h"

namespace {

// Beyond this many patients the block reads every patient and the pieces of
// the others are passed over: a longer IN list than the server takes.
constexpr int kAllocationIdListLimit = 1000;

// `condition` with its table's alias put in for "{t}".
QString OnAlias(QString condition, const QString& alias) {
  return condition.replace(QStringLiteral("{t}"), alias);
}

// Conditions written " AND …" as a WHERE clause.
QString WhereOf(const QString& conditions) {
  return conditions.isEmpty() ? QString() : " WHERE" + conditions.mid(4);
}

// The opening balance of every patient: the 前月残高 of the earliest balance
// row (in the scope), one probe of the (patient, month) key per patient.
QString OpeningSql(const QString& patientCondition, const QString& monthCondition) {
  return "SELECT P.PATIENT_ID, (SELECT FIRST 1 COALESCE(Y.ZENZAN, 0) FROM ZANDAKA Y"
         " WHERE Y.PATIENT_ID=P.PATIENT_ID" + OnAlias(monthCondition, "Y.") +
         " ORDER BY Y.PATIENT_ID, Y.CLAIM_DATE) AS AMT FROM PATIENT P" +
         WhereOf(OnAlias(patientCondition, "P."));
}

// How the block names a debt or a credit: one BIGINT that sorts as the line
// does, ((day * 4) + kind) * 2^31 + id, with the day counted from
// 0001-01-01.  -1 stands for none.
constexpr std::int64_t kKeyIdSpan = std::int64_t(1) << 31;

QString LineKeySql(const QString& date, const QString& kind, const QString& id) {
  return "((DATEDIFF(DAY FROM DATE '0001-01-01' TO " + date + ") * 4 + " + kind +
         ") * CAST(2147483648 AS BIGINT) + " + id + ")";
}

struct LineKey {
  int kind = -1;
  QDate date;
  std::int32_t id = 0;
};

LineKey DecodeLineKey(std::int64_t key) {
  if (key < 0) return {};
  LineKey decoded;
  decoded.id = static_cast<std::int32_t>(key % kKeyIdSpan);
  const std::int64_t dayAndKind = key / kKeyIdSpan;
  decoded.kind = static_cast<int>(dayAndKind % 4);
  decoded.date = QDate(1, 1, 1).addDays(dayAndKind / 4);
  return decoded;
}

AllocationPiece DebtOfKey(std::int64_t key) {
  const LineKey decoded = DecodeLineKey(key);
  AllocationPiece debt;
  debt.debtKind = static_cast<DebtKind>(decoded.kind);
  if (debt.debtKind == DebtKind::Bill || debt.debtKind == DebtKind::PaidBack)
    debt.debtMonth = decoded.date;
  if (debt.debtKind == DebtKind::PaidBack) debt.debtId = decoded.id;
  return debt;
}

// The credit's billing month comes beside its key.
AllocationPiece CreditOfKey(std::int64_t key) {
  const LineKey decoded = DecodeLineKey(key);
  AllocationPiece credit;
  credit.creditKind = static_cast<CreditKind>(decoded.kind);
  if (credit.creditKind == CreditKind::Payment || credit.creditKind == CreditKind::NegativeBill)
    credit.creditDate = decoded.date;
  if (credit.creditKind == CreditKind::Payment) credit.paymentId = decoded.id;
  return credit;
}

// Amounts travel as whole units of 1/10000 yen.  The yen and the part of a
// yen are scaled apart: NUMERIC(18,4) times 10000 keeps four decimals and
// overflows from 922,337,203,685 yen on.
QString UnitsSql(const QString& amount) {
  const QString a = "(" + amount + ")";
  return "(CAST(TRUNC(" + a + ") AS BIGINT) * 10000 + CAST((" + a + " - TRUNC(" + a +
         ")) * 10000 AS BIGINT))";
}

// The block fills a row with this many pieces of one patient before it
// sends it: a row costs the client far more than a value does.
constexpr int kPiecesPerRow = 12;

QString SlotName(const char* what, int slot) {
  return QStringLiteral("out_%1_%2").arg(QLatin1String(what)).arg(slot);
}

// Puts the piece, named by `debt`, `credit` and `month`, in its slot,
// found by halving the slots from `first` to `last`.
QString PlacePieceSql(const QString& debt, const QString& credit, const QString& month,
                      int first, int last, int indent) {
  const QString pad(indent * 2, QLatin1Char(' '));
  if (first == last)
    return pad + QStringLiteral("BEGIN %1 = %2; %3 = %4; %5 = %6; %7 = piece; END\n")
                     .arg(SlotName("debt", first), debt, SlotName("credit", first), credit,
                          SlotName("month", first), month, SlotName("amount", first));
  const int middle = (first + last) / 2;
  return pad + QStringLiteral("IF (slot <= %1) THEN\n").arg(middle) +
         PlacePieceSql(debt, credit, month, first, middle, indent + 1) + pad + "ELSE\n" +
         PlacePieceSql(debt, credit, month, middle + 1, last, indent + 1);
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
  const QString openingDate = QStringLiteral("DATE '1900-01-01'");
  // The bills: each billing month's sum, in (patient, month) order.  A
  // month of rows without an amount sums to NULL and is no bill.
  const QString bills =
      "SELECT PATIENT_ID, " + LineKeySql("CLAIM_DATE", "1", "0") + " AS LINE_KEY, " +
      UnitsSql("SUM(KINGAKU)") + " AS AMT FROM SEIKYU" + WhereOf(rows) +
      " GROUP BY PATIENT_ID, CLAIM_DATE HAVING SUM(KINGAKU)>0 ORDER BY PATIENT_ID, CLAIM_DATE";
  // Rows below zero are rare and found through the program's index.
  const QString belowZero = QStringLiteral(" WHERE %1 = 1").arg(kBelowZeroFlag);
  // The other debts, few: opening balances and money paid back.
  const QString others =
      "SELECT PATIENT_ID, LINE_KEY, AMT FROM ("
      " SELECT O.PATIENT_ID, " + LineKeySql(openingDate, "0", "0") + " AS LINE_KEY, " +
      UnitsSql("O.AMT") + " AS AMT FROM (" + opening + ") O WHERE O.AMT>0"
      " UNION ALL SELECT PATIENT_ID, " + LineKeySql("CLAIM_DATE", "2", "NYUKIN_ID") + ", " +
      UnitsSql("-KINGAKU") + " FROM NYUKIN" + belowZero + rows +
      ") ORDER BY 1, 2";
  // A month whose bill comes out below 0 has a row below 0: found from
  // those rows without grouping every bill.
  const QString credits =
      "SELECT PATIENT_ID, LINE_KEY, MONTH_OF, AMT FROM ("
      " SELECT O.PATIENT_ID, " + LineKeySql(openingDate, "0", "0") + " AS LINE_KEY,"
      "  CAST(NULL AS DATE) AS MONTH_OF, " + UnitsSql("-O.AMT") + " AS AMT"
      "  FROM (" + opening + ") O WHERE O.AMT<0"
      " UNION ALL SELECT PATIENT_ID, " +
      LineKeySql("COALESCE(NYUKIN_DATE, CLAIM_DATE)", "1", "NYUKIN_ID") + ", CLAIM_DATE, " +
      UnitsSql("KINGAKU") + " FROM NYUKIN WHERE KINGAKU>0" + rows +
      " UNION ALL SELECT B.PATIENT_ID, " + LineKeySql("B.CLAIM_DATE", "2", "0") +
      ", B.CLAIM_DATE, " + UnitsSql("-B.AMT") + " FROM ("
      "  SELECT N.PATIENT_ID, N.CLAIM_DATE, (SELECT SUM(S.KINGAKU) FROM SEIKYU S"
      "   WHERE S.PATIENT_ID=N.PATIENT_ID AND S.CLAIM_DATE=N.CLAIM_DATE) AS AMT"
      "  FROM (SELECT DISTINCT PATIENT_ID, CLAIM_DATE FROM SEIKYU" + belowZero + rows +
      "  ) N) B WHERE B.AMT<0"
      ") ORDER BY 1, 2";
  // The next debt: the bills and the other debts merged in the debts'
  // order (their keys sort as the line does).
  const QString nextDebt = QStringLiteral(R"(
      IF (b_more = 1 AND (o_more = 0 OR b_patient < o_patient
          OR (b_patient = o_patient AND b_key < o_key))) THEN
      BEGIN
        d_patient = b_patient; d_name = b_key; d_left = b_amount;
        FETCH bills INTO b_patient, b_key, b_amount;
        IF (ROW_COUNT = 0) THEN b_more = 0;
      END
      ELSE IF (o_more = 1) THEN
      BEGIN
        d_patient = o_patient; d_name = o_key; d_left = o_amount;
        FETCH others INTO o_patient, o_key, o_amount;
        IF (ROW_COUNT = 0) THEN o_more = 0;
      END
      ELSE d_more = 0;
)");
  const QString nextCredit = QStringLiteral(R"(
      FETCH credits INTO c_patient, c_name, c_month, c_left;
      IF (ROW_COUNT = 0) THEN c_more = 0;
)");
  QString returns, clearUnused;
  for (int slot = 1; slot <= kPiecesPerRow; ++slot) {
    returns += QStringLiteral(", %1 BIGINT, %2 BIGINT, %3 DATE, %4 BIGINT")
                   .arg(SlotName("debt", slot), SlotName("credit", slot), SlotName("month", slot),
                        SlotName("amount", slot));
    if (slot > 1)
      clearUnused += QStringLiteral("      IF (slot < %1) THEN %2 = NULL;\n")
                         .arg(slot)
                         .arg(SlotName("amount", slot));
  }
  // A row's slots: each piece fills the next one; a row is sent when full
  // or when the next piece belongs to another patient, its unused slots
  // with no amount.
  const QString sendPartialRow =
      "    BEGIN\n" + clearUnused + "      SUSPEND;\n      slot = 0;\n    END\n";
  // The piece goes into the row's next slot, after the row is sent if it
  // holds another patient's pieces.
  auto placePiece = [&](const QString& patient, const QString& debt, const QString& credit,
                        const QString& month) {
    return "\n      IF (slot > 0 AND " + patient + " <> out_patient) THEN\n" + sendPartialRow +
           "      out_patient = " + patient + ";\n      slot = slot + 1;\n" +
           PlacePieceSql(debt, credit, month, 1, kPiecesPerRow, 3);
  };
  // A merge of the two lines, patient by patient: the head debt and the
  // head credit give a piece as large as the smaller of what is left of
  // them; a patient's debts with no credit left stay owed, credits with no
  // debt left are left over.  Each piece names its debt and its credit, -1
  // for none.  The client works out the offsets and the whole amounts from
  // the pieces: a debt's pieces come one after another, and so do a
  // credit's.
  return "EXECUTE BLOCK RETURNS (out_patient INTEGER" + returns + ")\nAS\n" + QStringLiteral(R"(
DECLARE b_more SMALLINT = 1;
DECLARE b_patient INTEGER;
DECLARE b_key BIGINT;
DECLARE b_amount BIGINT;
DECLARE o_more SMALLINT = 1;
DECLARE o_patient INTEGER;
DECLARE o_key BIGINT;
DECLARE o_amount BIGINT;
DECLARE d_more SMALLINT = 1;
DECLARE d_patient INTEGER;
DECLARE d_name BIGINT;
DECLARE d_left BIGINT;
DECLARE c_more SMALLINT = 1;
DECLARE c_patient INTEGER;
DECLARE c_name BIGINT;
DECLARE c_month DATE;
DECLARE c_left BIGINT;
DECLARE piece BIGINT;
DECLARE slot SMALLINT = 0;
)") + "DECLARE bills CURSOR FOR (" + bills + ");\n"
         "DECLARE others CURSOR FOR (" + others + ");\n"
         "DECLARE credits CURSOR FOR (" + credits + ");\n" + QStringLiteral(R"(
BEGIN
  OPEN bills;
  OPEN others;
  OPEN credits;
  FETCH bills INTO b_patient, b_key, b_amount;
  IF (ROW_COUNT = 0) THEN b_more = 0;
  FETCH others INTO o_patient, o_key, o_amount;
  IF (ROW_COUNT = 0) THEN o_more = 0;
)") + nextDebt + nextCredit + QStringLiteral(R"(
  WHILE (d_more = 1 OR c_more = 1) DO
  BEGIN
    IF (d_more = 1 AND c_more = 1 AND d_patient = c_patient) THEN
    BEGIN
      piece = MINVALUE(d_left, c_left);)") + placePiece("d_patient", "d_name", "c_name", "c_month") + QStringLiteral(R"(
      d_left = d_left - piece;
      c_left = c_left - piece;
    END
    ELSE IF (d_more = 1 AND (c_more = 0 OR d_patient < c_patient)) THEN
    BEGIN
      piece = d_left;)") + placePiece("d_patient", "d_name", "-1", "NULL") + QStringLiteral(R"(
      d_left = 0;
    END
    ELSE
    BEGIN
      piece = c_left;)") + placePiece("c_patient", "-1", "c_name", "c_month") + QStringLiteral(R"(
      c_left = 0;
    END
    IF (slot = )") + QString::number(kPiecesPerRow) + QStringLiteral(R"() THEN
    BEGIN
      SUSPEND;
      slot = 0;
    END
    IF (d_more = 1 AND d_left = 0) THEN
    BEGIN)") + nextDebt + QStringLiteral(R"(
    END
    IF (c_more = 1 AND c_left = 0) THEN
    BEGIN)") + nextCredit + QStringLiteral(R"(
    END
  END
  IF (slot > 0) THEN
)") + sendPartialRow + QStringLiteral(R"(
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
  // The debt and the credit of the last piece, decoded once for all their
  // pieces.  Keys name lines within a patient only.
  constexpr std::int64_t kNoKeyYet = std::numeric_limits<std::int64_t>::min();
  std::int64_t debtKey = kNoKeyYet, creditKey = kNoKeyYet;
  AllocationPiece debt, credit;
  auto flush = [&] {
    CompletePatientPieces(patient);
    for (const AllocationPiece& piece : patient) each(piece);
    patient.clear();
    debtKey = creditKey = kNoKeyYet;
  };
  QSqlQuery q = db.query(AllocationBlock(scope));
  while (q.next()) {
    const std::int32_t patientId = q.value(0).toInt();
    if (filterHere && !wanted.contains(patientId)) continue;
    if (!patient.isEmpty() && patient.first().patientId != patientId) flush();
    for (int slot = 0; slot < kPiecesPerRow; ++slot) {
      const int column = 1 + slot * 4;
      if (q.isNull(column + 3)) break;
      const std::int64_t pieceDebtKey = q.value(column).toLongLong();
      if (pieceDebtKey != debtKey) {
        debt = DebtOfKey(pieceDebtKey);
        debtKey = pieceDebtKey;
      }
      const std::int64_t pieceCreditKey = q.value(column + 1).toLongLong();
      if (pieceCreditKey != creditKey) {
        credit = CreditOfKey(pieceCreditKey);
        credit.creditMonth = q.value(column + 2).toDate();
        creditKey = pieceCreditKey;
      }
      AllocationPiece piece;
      piece.patientId = patientId;
      piece.debtKind = debt.debtKind;
      piece.debtMonth = debt.debtMonth;
      piece.debtId = debt.debtId;
      piece.creditKind = credit.creditKind;
      piece.creditDate = credit.creditDate;
      piece.creditMonth = credit.creditMonth;
      piece.paymentId = credit.paymentId;
      piece.amount = Money::fromUnits(q.value(column + 3).toLongLong());
      patient << piece;
    }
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
