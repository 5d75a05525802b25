// The age of a balance and the month-by-month figures, on the real server.
#include <gtest/gtest.h>

#include <QDate>

#include "arrears_fixture.h"
#include "ledger/arrears/aging.h"
#include "ledger/arrears/monthly_summary.h"
#include "money_helpers.h"

namespace {

BalanceAges ages(std::int64_t current, std::int64_t one, std::int64_t two, std::int64_t older) {
  return {yen(current), yen(one), yen(two), yen(older)};
}

}  // namespace

// Payments settle the oldest bills first: the month's bill, then the month
// before and the one before take what they can; the rest is older.
TEST(SplitByAgeTest, TheNewestBillsHoldTheBalance) {
  struct Case {
    const char* what;
    std::int64_t balance;
    std::array<std::int64_t, 3> billed;  // this month, one back, two back
    BalanceAges expected;
  };
  const Case cases[] = {
      {"paid up to this month's bill", 8000, {8000, 12000, 10000}, ages(8000, 0, 0, 0)},
      {"partial payments leave part of each month", 25000, {8000, 12000, 10000},
       ages(8000, 12000, 5000, 0)},
      {"unpaid for longer than the three months", 45000, {8000, 12000, 10000},
       ages(8000, 12000, 10000, 15000)},
      {"an overpayment used up by new bills", 3000, {10000, 0, 0}, ages(3000, 0, 0, 0)},
      {"an offset's negative bill takes nothing", 7000, {-2000, 9000, 0}, ages(0, 7000, 0, 0)},
      {"months without a row between bills", 10000, {0, 4000, 0}, ages(0, 4000, 0, 6000)},
      {"a balance older than every row", 35000, {5000, 0, 0}, ages(5000, 0, 0, 30000)},
      {"nothing billed lately", 1500, {0, 0, 0}, ages(0, 0, 0, 1500)},
      {"a balance of 0", 0, {8000, 0, 0}, ages(0, 0, 0, 0)},
      {"a credit has no ages", -3000, {5000, 0, 0}, ages(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BalanceAges split =
        SplitByAge(yen(c.balance), {yen(c.billed[0]), yen(c.billed[1]), yen(c.billed[2])});
    EXPECT_EQ(split, c.expected);
    Money sum;
    for (Money part : split) sum += part;
    EXPECT_EQ(sum, std::max(yen(c.balance), Money()));
  }
}

TEST(SplitByAgeTest, OldestAgeIsTheOldestNonZeroPart) {
  EXPECT_EQ(OldestAge(ages(1, 0, 0, 0)), Age::Current);
  EXPECT_EQ(OldestAge(ages(1, 0, 1, 0)), Age::TwoMonths);
  EXPECT_EQ(OldestAge(ages(0, 0, 0, 5)), Age::ThreeOrMore);
  EXPECT_EQ(OldestAge(ages(0, 0, 0, 0)), std::nullopt);
}

class AgingTest : public ArrearsTest {};

// Each patient of the fixture, read back from the server with the ages
// worked out by hand (see arrears_fixture.h).
TEST_F(AgingTest, EveryPatientsBalanceIsAgedFromTheLedger) {
  fillArrearsFixture();
  const QList<PatientArrears> arrears = ReadArrears(*db_, QDate(2026, 11, 1));

  struct Expected {
    int patientId;
    std::int64_t balance;
    BalanceAges ages;
  };
  const Expected expected[] = {
      {1, 25000, ages(8000, 12000, 5000, 0)},   // partial payments
      {2, 35000, ages(5000, 0, 0, 30000)},      // a balance older than every row
      {3, 10000, ages(0, 4000, 0, 6000)},       // gaps, no row this month
      {4, -3000, ages(0, 0, 0, 0)},             // a credit
      {5, 7000, ages(0, 7000, 0, 0)},           // an offset this month
      {7, 5000, ages(3000, 0, 2000, 0)},        // a row on the 15th
      {8, 4000, ages(0, 0, 0, 4000)},           // NULL amounts; a later row ignored
      {9, 1500, ages(0, 0, 0, 1500)},           // only a row years back
  };
  ASSERT_EQ(arrears.size(), std::size(expected));
  for (int i = 0; i < arrears.size(); ++i) {
    SCOPED_TRACE(expected[i].patientId);
    EXPECT_EQ(arrears[i].patientId, expected[i].patientId);
    EXPECT_EQ(arrears[i].balance, yen(expected[i].balance));
    EXPECT_EQ(arrears[i].ages, expected[i].ages);
  }
}

TEST_F(AgingTest, TheLastPaymentIsTheLatestPaidMonthUpToTheMonth) {
  fillArrearsFixture();
  const QList<PatientArrears> november = ReadArrears(*db_, QDate(2026, 11, 1));
  ASSERT_EQ(november[0].patientId, 1);
  EXPECT_EQ(november[0].lastPaymentDate, QDate(2026, 10, 25));
  EXPECT_EQ(november[0].lastPaymentAmount, yen(5000));
  // Patient 4 paid once; patient 2 never.
  EXPECT_EQ(november[3].lastPaymentDate, QDate(2026, 11, 2));
  EXPECT_EQ(november[3].lastPaymentAmount, yen(8000));
  EXPECT_FALSE(november[1].lastPaymentDate.isValid());
  EXPECT_EQ(november[1].lastPaymentAmount, std::nullopt);

  // A month earlier, October's payment of patient 1 is not yet made.
  const QList<PatientArrears> september = ReadArrears(*db_, QDate(2026, 9, 1));
  ASSERT_EQ(september[0].patientId, 1);
  EXPECT_EQ(september[0].lastPaymentDate, QDate(2026, 9, 20));
  EXPECT_EQ(september[0].lastPaymentAmount, yen(10000));
}

TEST_F(AgingTest, AMonthBeforeEveryRowOwesNothing) {
  fillArrearsFixture();
  EXPECT_TRUE(ReadArrears(*db_, QDate(2020, 1, 1)).isEmpty());
}

// Amounts beyond what a double holds exactly arrive to the last 1/10000 yen.
TEST_F(AgingTest, LargeAmountsStayExact) {
  addPatient({.id = 1});
  addBalance(1, "2026/11/01", "0", "987654321098.7654", "0", "987654321098.7654");
  const QList<PatientArrears> arrears = ReadArrears(*db_, QDate(2026, 11, 1));
  ASSERT_EQ(arrears.size(), 1);
  const Money exact = *Money::fromPlainText("987654321098.7654");
  EXPECT_EQ(arrears[0].balance, exact);
  EXPECT_EQ(arrears[0].ages[0], exact);
}

TEST_F(AgingTest, TheSummaryAddsTheMonthsUpAsWorkedOutByHand) {
  fillArrearsFixture();
  const QList<MonthFigures> months = ReadMonthlySummary(*db_, QDate(2026, 11, 1));
  ASSERT_EQ(months.size(), 12);
  EXPECT_EQ(months.first().month, QDate(2025, 12, 1));
  EXPECT_EQ(months.last().month, QDate(2026, 11, 1));

  struct Expected {
    int index;
    std::int64_t care, selfPay, other, total, paid, outstanding, credits;
    int debtors;
  };
  const Expected expected[] = {
      {0, 0, 0, 0, 0, 0, 1500, 0, 1},  // only the balance from before the window
      {6, 0, 0, 0, 0, 0, 5500, 0, 2},  // June: a row with NULL amounts
      {8, 16000, 0, 0, 16000, 0, 21500, 0, 4},
      {9, 10000, 2000, 0, 12000, 10000, 23500, 0, 5},
      {10, 25000, 10000, 0, 35000, 18000, 43500, -3000, 6},
      {11, 6000, 5000, 3000, 14000, 0, 87500, -3000, 7},  // an offset; a row on the 15th
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(months[e.index].month.toString("yyyy/MM").toStdString());
    const MonthFigures& m = months[e.index];
    EXPECT_EQ(m.billedCare, yen(e.care));
    EXPECT_EQ(m.billedSelfPay, yen(e.selfPay));
    EXPECT_EQ(m.billedOther, yen(e.other));
    EXPECT_EQ(m.billedTotal, yen(e.total));
    EXPECT_EQ(m.paid, yen(e.paid));
    EXPECT_EQ(m.outstanding, yen(e.outstanding));
    EXPECT_EQ(m.credits, yen(e.credits));
    EXPECT_EQ(m.debtors, e.debtors);
  }
}

// The summary's balance at each month's end is the one the arrears list ages:
// for every month of the window the two agree.
TEST_F(AgingTest, TheSummaryAgreesWithTheArrearsListEveryMonth) {
  fillArrearsFixture();
  for (const MonthFigures& m : ReadMonthlySummary(*db_, QDate(2026, 12, 1))) {
    SCOPED_TRACE(m.month.toString("yyyy/MM").toStdString());
    Money owed, credit;
    int debtors = 0;
    for (const PatientArrears& p : ReadArrears(*db_, m.month)) {
      if (p.balance > Money()) {
        owed += p.balance;
        ++debtors;
      } else {
        credit += p.balance;
      }
    }
    EXPECT_EQ(m.outstanding, owed);
    EXPECT_EQ(m.credits, credit);
    EXPECT_EQ(m.debtors, debtors);
  }
}

TEST_F(AgingTest, AnEmptyLedgerGivesTwelveMonthsOfZeros) {
  addPatient({.id = 1});
  const QList<MonthFigures> months = ReadMonthlySummary(*db_, QDate(2026, 11, 1));
  ASSERT_EQ(months.size(), 12);
  for (const MonthFigures& m : months) {
    EXPECT_TRUE(m.billedTotal.isZero());
    EXPECT_TRUE(m.outstanding.isZero());
    EXPECT_EQ(m.debtors, 0);
  }
}
