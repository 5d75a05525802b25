// The consistency check on the real server.
#include <gtest/gtest.h>

#include "broken_ledger.h"

// GoogleTest prints a break through this when a comparison fails. An amount that is absent shows
// as "-", which keeps it apart from a zero.
inline void PrintTo(const LedgerBreak& b, std::ostream* out) {
  auto money = [](const std::optional<Money>& m) {
    return m ? m->toPlainText().toStdString() : std::string("-");
  };
  *out << "{" << b.patientId << " " << b.claimDate.toString(Qt::ISODate).toStdString() << " rule "
       << static_cast<int>(b.rule) << ": " << money(b.stored) << " -> " << money(b.expected) << "}";
}

using LedgerCheck = BrokenLedgerTest;

TEST_F(LedgerCheck, FindsExactlyTheBreaksOfTheWholeLedger) {
  fillBrokenLedger();
  // Compared as whole sequences, so the order of the breaks counts too.
  EXPECT_EQ(FindLedgerBreaks(*db_), brokenLedgerBreaks());
}

TEST_F(LedgerCheck, OnePatientsBreaksOnly) {
  fillBrokenLedger();
  for (int patient : {kInStep, kSeveral, kOffDay, 99}) {
    std::vector<LedgerBreak> expected;
    // Filtering the full list keeps its order. A patient without breaks gives an empty list, which
    // the check must match.
    for (const LedgerBreak& b : brokenLedgerBreaks())
      if (b.patientId == patient) expected.push_back(b);
    EXPECT_EQ(FindLedgerBreaks(*db_, patient), expected) << "patient " << patient;
  }
}

TEST_F(LedgerCheck, AnEmptyLedgerHasNoBreaks) {
  EXPECT_TRUE(FindLedgerBreaks(*db_).empty());
}

TEST_F(LedgerCheck, WithoutTheLedgerTablesItFails) {
  ScratchDatabase noLedger(ScratchDatabase::Tables::ProductOnly);
  auto db = noLedger.open();
  // A missing table must raise an error, since an empty result would read as a ledger in step.
  EXPECT_THROW(FindLedgerBreaks(*db), DbError);
}
