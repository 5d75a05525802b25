// What each payment paid for, on the real server: each patient's ledger is
// a case whose pieces were walked by hand.
#include <gtest/gtest.h>

#include <QDate>

#include "ledger/allocation/allocation.h"
#include "ledger/common/patient_filter.h"
#include "ledger_fixture.h"
#include "money_helpers.h"

namespace {

// Checks how payments and other credits are matched against a patient's debts, oldest first, both
// through the database and on plain lists. The database tests write a table of hand-worked cases
// into the ledger tables, one patient per case, then take the pieces from ReadAllocation's
// callback and compare them as short texts or as running sums. A case is tied to its patient only
// by its position in the table, and the tables must be filled before anything is read. The last
// two tests use no database and hand their lists straight to MatchOldestFirst and SpreadOverRows.
struct AllocBill {
  const char* month;  // billing month, yyyy/MM/dd
  int claimType;
  const char* amount;
};

// The id goes in as nyukin_id and comes back as "#id" in the expected texts. Ids run on across the
// cases, 1 to 16, because the payments of all patients share one table.
struct AllocPayment {
  int id;
  const char* month;  // the billing month it is entered under
  const char* day;    // nullptr: no date
  const char* amount;
};

struct AllocCase {
  const char* what;
  const char* opening;  // the first balance row's 前月残高; nullptr: no row
  std::vector<AllocBill> bills;
  std::vector<AllocPayment> payments;
  // Each piece as "debt|credit|amount": debt 開始 (opening), yyyy/MM (a
  // bill), 返金yyyy/MM (money paid back) or - (a credit left over); credit
  // #id (a payment), 開始, 負yyyy/MM (a bill below 0) or - (still owed).
  QStringList expected;
};

// Keeps only the month of the debt, so two bills of one month read the same here; the cases expect
// them as one debt. A piece without a debt falls out of the switch to "-".
QString AllocDebtText(const AllocationPiece& p) {
  switch (p.debtKind) {
    case DebtKind::Opening: return "開始";
    case DebtKind::Bill: return p.debtMonth.toString("yyyy/MM");
    case DebtKind::PaidBack: return "返金" + p.debtMonth.toString("yyyy/MM");
    case DebtKind::None: break;
  }
  return "-";
}

// A payment is named by its id, not its date, so two payments of one month stay apart.
QString AllocCreditText(const AllocationPiece& p) {
  switch (p.creditKind) {
    case CreditKind::Opening: return "開始";
    case CreditKind::Payment: return "#" + QString::number(p.paymentId);
    case CreditKind::NegativeBill: return "負" + p.creditDate.toString("yyyy/MM");
    case CreditKind::None: break;
  }
  return "-";
}

QString AllocPieceText(const AllocationPiece& p) {
  return AllocDebtText(p) + "|" + AllocCreditText(p) + "|" + p.amount.toPlainText();
}

// Case i belongs to patient i + 1, and tests below name patients 1, 2, 3 and 10 by number, so new
// cases belong at the end. Order within an expected list counts too. Patient 5, for example: the
// bill of -3000 counts on 2026/11/01, before the payment of 11/10, so it takes 3000 off October's
// 10000 and leaves 7000 for #6. Patient 12's opening is 2^53 + 1 ten-thousandths, which a double
// would round.
const std::vector<AllocCase>& AllocCases() {
  static const std::vector<AllocCase> cases = {
      {"the earlier months' debt, then the month's bill",
       "15260",
       {{"2026/12/01", 1, "19240"}},
       {{1, "2026/12/01", "2026/12/20", "34500"}},
       {"開始|#1|15260", "2026/12|#1|19240"}},
      {"partial payments settle the oldest month first",
       nullptr,
       {{"2026/10/01", 1, "10000"}, {"2026/11/01", 1, "12000"}},
       {{2, "2026/10/01", "2026/10/25", "6000"}, {3, "2026/11/01", "2026/11/25", "9000"}},
       {"2026/10|#2|6000", "2026/10|#3|4000", "2026/11|#3|5000", "2026/11|-|7000"}},
      {"an overpayment settles the next bill",
       nullptr,
       {{"2026/10/01", 1, "5000"}, {"2026/11/01", 2, "6000"}},
       {{4, "2026/10/01", "2026/10/20", "8000"}},
       {"2026/10|#4|5000", "2026/11|#4|3000", "2026/11|-|3000"}},
      {"a negative row lowers its month's debt",
       nullptr,
       {{"2026/10/01", 1, "10000"}, {"2026/10/01", 100, "-2000"}},
       {{5, "2026/10/01", "2026/10/20", "8000"}},
       {"2026/10|#5|8000"}},
      {"a month whose bill is below 0 settles the oldest debt on its first day",
       nullptr,
       {{"2026/10/01", 1, "10000"}, {"2026/11/01", 100, "-3000"}},
       {{6, "2026/11/01", "2026/11/10", "7000"}},
       {"2026/10|負2026/11|3000", "2026/10|#6|7000"}},
      {"a credit paid back is a debt of its month",
       nullptr,
       {{"2026/10/01", 1, "6000"}},
       {{7, "2026/10/01", "2026/10/20", "10000"}, {8, "2026/11/01", "2026/11/05", "-4000"}},
       {"2026/10|#7|6000", "返金2026/11|#7|4000"}},
      {"a payment before any bill waits for it",
       nullptr,
       {{"2026/10/01", 1, "3000"}},
       {{9, "2026/09/01", "2026/09/15", "5000"}},
       {"2026/10|#9|3000", "-|#9|2000"}},
      {"an opening credit settles first",
       "-2000",
       {{"2026/10/01", 1, "5000"}},
       {{10, "2026/10/01", "2026/10/20", "3000"}},
       {"2026/10|開始|2000", "2026/10|#10|3000"}},
      {"payments in date order, not in the order they were entered",
       nullptr,
       {{"2026/10/01", 1, "4000"}, {"2026/11/01", 1, "4000"}},
       {{11, "2026/10/01", "2026/10/20", "4000"}, {12, "2026/10/01", "2026/10/05", "4000"}},
       {"2026/10|#12|4000", "2026/11|#11|4000"}},
      {"a payment without a date counts on its month's first day",
       "1000",
       {{"2026/10/01", 1, "4000"}},
       {{13, "2026/10/01", nullptr, "2000"}, {14, "2026/09/01", "2026/09/30", "1500"}},
       {"開始|#14|1000", "2026/10|#14|500", "2026/10|#13|2000", "2026/10|-|1500"}},
      {"amounts below one yen are kept to the ten-thousandth",
       nullptr,
       {{"2026/10/01", 1, "1000.25"}},
       {{15, "2026/10/01", "2026/10/20", "500.5"}},
       {"2026/10|#15|500.5", "2026/10|-|499.75"}},
      {"an amount beyond what a double holds",
       "900719925474.0993",
       {},
       {{16, "2026/10/01", "2026/10/20", "0.0001"}},
       {"開始|#16|0.0001", "開始|-|900719925474.0992"}},
      {"nothing paid: every debt owed",
       "500",
       {{"2026/10/01", 1, "4000"}},
       {},
       {"開始|-|500", "2026/10|-|4000"}},
  };
  return cases;
}

class AllocationTest : public LedgerTest {
 protected:
  // Each case as a patient of its own: patient i + 1.
  void fillAllocCases() {
    // Runs on across all patients, since their bills share the seikyu table.
    int nextBilledRowId = 1;
    const auto& cases = AllocCases();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
      const AllocCase& c = cases[i];
      const int patient = i + 1;
      addPatient({.id = patient});
      // Opening and closing amounts are the same with zeros between, so the row brings in the
      // earlier balance and no movement of its own. It stands in September, ahead of the first
      // billed month, October.
      if (c.opening) addBalance(patient, "2026/09/01", c.opening, "0", "0", c.opening);
      // The amount is spliced in as bare text, so the decimal in the statement is exactly the one
      // in the case and never passes through a double here.
      for (const AllocBill& b : c.bills)
        exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                     "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%3',%4,'P1',%5,'')")
                 .arg(nextBilledRowId++)
                 .arg(patient)
                 .arg(b.month)
                 .arg(b.claimType)
                 .arg(b.amount));
      // The quotes travel with the date argument rather than standing in the statement, because a
      // missing date has to arrive as a bare NULL.
      for (const AllocPayment& p : c.payments)
        exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                     "kingaku,remarks) VALUES (%1,%2,'%3',%4,NULL,%5,'')")
                 .arg(p.id)
                 .arg(patient)
                 .arg(p.month, p.day ? QString("'%1'").arg(p.day) : QString("NULL"), p.amount));
    }
  }

  // Keeps a patient's pieces in the order the callback delivers them, which the comparisons rely
  // on. The map sorts patients by id, and a patient without pieces has no key at all.
  QMap<int, QStringList> readPieces(const AllocationScope& scope) {
    QMap<int, QStringList> pieces;
    ReadAllocation(*db_, scope, [&](const AllocationPiece& p) {
      pieces[p.patientId] << AllocPieceText(p);
    });
    return pieces;
  }
};

}  // namespace

TEST_F(AllocationTest, EveryPatientsPaymentsSettleAsWalkedByHand) {
  fillAllocCases();
  const QMap<int, QStringList> pieces = readPieces({});
  const auto& cases = AllocCases();
  for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
    SCOPED_TRACE(cases[i].what);
    // A patient with no pieces gives an empty list here, so the case fails with its name instead
    // of stopping the run.
    EXPECT_EQ(pieces.value(i + 1), cases[i].expected);
  }
}

// The pieces of a payment add up to it, those of a debt to the debt, and the
// offsets say where in each a piece starts.
TEST_F(AllocationTest, PiecesAddUpToTheirDebtsAndPayments) {
  fillAllocCases();
  // Sums so far, keyed by patient number followed directly by the debt or credit text: "1#1" is
  // payment 1 of patient 1, and "22026/11" is patient 2's bill of 2026/11.
  QMap<QString, Money> debtSeen, creditSeen;
  ReadAllocation(*db_, {}, [&](const AllocationPiece& p) {
    const QString debt = QString::number(p.patientId) + AllocDebtText(p);
    const QString credit = QString::number(p.patientId) + AllocCreditText(p);
    if (p.debtKind != DebtKind::None) {
      // The offset is compared before the piece is added, so it must equal the sum of the pieces
      // already seen. Patient 2's November bill of 12000 comes as 5000 at offset 0, then the
      // unpaid 7000 at offset 5000. This holds only if the pieces of one debt arrive in order.
      EXPECT_EQ(p.debtOffset, debtSeen.value(debt)) << debt.toStdString();
      debtSeen[debt] += p.amount;
      EXPECT_LE(debtSeen[debt], p.debtAmount);
    }
    if (p.creditKind != CreditKind::None) {
      EXPECT_EQ(p.creditOffset, creditSeen.value(credit)) << credit.toStdString();
      creditSeen[credit] += p.amount;
      EXPECT_LE(creditSeen[credit], p.creditAmount);
    }
  });
  // 15260 for the opening debt and 19240 for December make up the payment of 34500.
  EXPECT_EQ(creditSeen.value("1#1"), yen(34500));
  // The piece still owed counts as well: 5000 paid and 7000 open.
  EXPECT_EQ(debtSeen.value("22026/11"), yen(12000));
}

// A balance at the end of a month: the later bills and payments are not
// there yet; a patient list narrows it.
TEST_F(AllocationTest, TheScopeCutsMonthsAndPatients) {
  fillAllocCases();
  AllocationScope scope;
  scope.upToMonth = QDate(2026, 10, 1);
  scope.patientIds = QList<std::int32_t>{2, 3};
  const QMap<int, QStringList> pieces = readPieces(scope);
  EXPECT_EQ(pieces.keys(), (QList<int>{2, 3}));
  // Payment #3 is entered under November and drops out, so 4000 of October's 10000 stays open.
  EXPECT_EQ(pieces.value(2), (QStringList{"2026/10|#2|6000", "2026/10|-|4000"}));
  // November's bill is cut off, so the 3000 it would have taken from #4 shows as a credit left
  // over.
  EXPECT_EQ(pieces.value(3), (QStringList{"2026/10|#4|5000", "-|#4|3000"}));
}

// A list longer than one statement names is read for every patient and
// picked afterwards: the same pieces as the short list.
TEST_F(AllocationTest, ALongListOfPatientsGivesTheSamePieces) {
  fillAllocCases();
  AllocationScope shortList;
  shortList.patientIds = QList<std::int32_t>{2, 3, 10};
  AllocationScope longList = shortList;
  // Stops at one id past the limit. The filler ids start at 1000, far above the patients of the
  // cases, so they add no pieces of their own.
  for (int id = 1000; longList.patientIds->size() <= kPatientIdListLimit; ++id)
    longList.patientIds->append(id);
  const QMap<int, QStringList> pieces = readPieces(shortList);
  EXPECT_EQ(pieces.keys(), (QList<int>{2, 3, 10}));
  EXPECT_EQ(readPieces(longList), pieces);
  // An empty list means no patients, while no list at all means every patient; the two must not be
  // mixed up.
  EXPECT_TRUE(readPieces({.upToMonth = std::nullopt, .patientIds = QList<std::int32_t>{}}).isEmpty());
}

// The numbers in a piece are positions in the lists passed in, and skipped lines still count. With
// debts 0, 100, -20, 50 and credits -5, 120, 0, credit 1 pays debt 1 in full, its remaining 20
// goes to debt 3, and 30 of that debt stays open: "1|1|100", "3|1|20", "3|-1|30".
TEST(MatchOldestFirstTest, EachCreditSettlesTheOldestOpenDebt) {
  struct Case {
    const char* what;
    QList<std::int64_t> debts, credits;
    QStringList expected;  // "debt|credit|amount", -1 for none
  };
  const Case cases[] = {
      {"one credit over two debts", {300, 500}, {600}, {"0|0|300", "1|0|300", "1|-1|200"}},
      {"two credits for one debt, the rest left over", {400}, {100, 500},
       {"0|0|100", "0|1|300", "-1|1|200"}},
      {"credits and debts end together", {200, 300}, {200, 300}, {"0|0|200", "1|1|300"}},
      {"nothing paid", {100, 200}, {}, {"0|-1|100", "1|-1|200"}},
      {"nothing owed", {}, {50}, {"-1|0|50"}},
      {"lines of 0 or below take no part", {0, 100, -20, 50}, {-5, 120, 0},
       {"1|1|100", "3|1|20", "3|-1|30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<Money> debts, credits;
    for (std::int64_t d : c.debts) debts << yen(d);
    for (std::int64_t k : c.credits) credits << yen(k);
    QStringList got;
    for (const MatchedPiece& p : MatchOldestFirst(debts, credits))
      got << QString("%1|%2|%3").arg(p.debt).arg(p.credit).arg(p.amount.toPlainText());
    EXPECT_EQ(got, c.expected);
  }
}

// Offset and amount cut a stretch out of the month's total, which is laid over the rows by kind
// and then by id, while the result keeps the order the rows were given in. Rows of kind 100, 2 and
// 1 with 1000 to spread give 900 to the last, 100 to the middle one and nothing to the first. The
// expected parts add up to the amount in each case, negative rows included.
TEST(SpreadOverRowsTest, APartialSettlementFollowsTheFixedOrder) {
  struct Case {
    const char* what;
    QList<MonthRow> rows;
    std::int64_t offset, amount;
    QList<std::int64_t> expected;
  };
  // The cases with rows 10000, -2000 and 3000 belong together: the pieces 0 to 5000 and 5000 to
  // 11000 give 5000, 0, 0 and 5000, -2000, 3000, which add up row by row to what was billed.
  const Case cases[] = {
      {"care first", {{1, 1, yen(8000)}, {2, 2, yen(3000)}, {3, 100, yen(1000)}}, 0, 9000,
       {8000, 1000, 0}},
      {"a later piece goes on where the first stopped",
       {{1, 1, yen(8000)}, {2, 2, yen(3000)}, {3, 100, yen(1000)}}, 9000, 3000, {0, 2000, 1000}},
      {"kind before id", {{5, 100, yen(500)}, {6, 2, yen(700)}, {7, 1, yen(900)}}, 0, 1000,
       {0, 100, 900}},
      {"within a kind by id", {{9, 1, yen(500)}, {4, 1, yen(700)}}, 0, 1000, {300, 700}},
      {"a negative row lowers its own kind; in full it shows as billed",
       {{1, 1, yen(10000)}, {2, 1, yen(-2000)}, {3, 2, yen(3000)}}, 0, 11000,
       {10000, -2000, 3000}},
      {"the same month in two pieces", {{1, 1, yen(10000)}, {2, 1, yen(-2000)}, {3, 2, yen(3000)}},
       0, 5000, {5000, 0, 0}},
      {"its second piece", {{1, 1, yen(10000)}, {2, 1, yen(-2000)}, {3, 2, yen(3000)}}, 5000,
       6000, {5000, -2000, 3000}},
      {"a negative row beyond its kind lowers the last rows",
       {{1, 1, yen(4000)}, {2, 100, yen(1000)}, {3, 2, yen(-1500)}}, 0, 2000, {2000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QList<Money> parts = SpreadOverRows(c.rows, yen(c.offset), yen(c.amount));
    QList<std::int64_t> got;
    // Works for whole yen only: toLongLong gives 0 for text with a decimal point.
    for (Money m : parts) got << m.toPlainText().toLongLong();
    EXPECT_EQ(got, c.expected);
  }
}
