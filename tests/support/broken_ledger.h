#pragma once
// A small ledger holding each kind of break, one patient with several at
// once, and one patient at the column's extreme, for the check and the
// repair.  Months October to December 2007.

#include <QDate>
#include <vector>

#include "ledger/check/ledger_check.h"
#include "ledger_fixture.h"

class BrokenLedgerTest : public LedgerTest {
 protected:
  static constexpr int kInStep = 1, kBilledSum = 2, kPaidSum = 3, kPrevious = 4, kBalance = 5,
                       kMissing = 6, kOffDay = 7, kSeveral = 8, kExtreme = 9;
  static inline const QDate kOct{2007, 10, 1}, kNov{2007, 11, 1}, kDec{2007, 12, 1};

  static Money yen(std::int64_t whole) { return Money::fromYen(whole); }
  static std::optional<Money> none() { return std::nullopt; }

  void fillBrokenLedger() {
    // In step: no break.
    addSeikyu(1, kInStep, "2007/10/01", "1000");
    addBalance(kInStep, "2007/10/01", "0", "1000", "0", "1000");
    addSeikyu(2, kInStep, "2007/11/01", "500");
    addNyukin(1, kInStep, "2007/11/01", "1000");
    addBalance(kInStep, "2007/11/01", "1000", "500", "1000", "500");
    // A second bill the month's row does not hold.
    addSeikyu(3, kBilledSum, "2007/10/01", "1000");
    addSeikyu(4, kBilledSum, "2007/10/01", "200");
    addBalance(kBilledSum, "2007/10/01", "0", "1000", "0", "1000");
    // A payment stored, its month's row not updated.
    addSeikyu(5, kPaidSum, "2007/10/01", "1000");
    addNyukin(2, kPaidSum, "2007/10/01", "300");
    addBalance(kPaidSum, "2007/10/01", "0", "1000", "0", "1000");
    // A carry-forward cut off: November starts from an old balance.
    addSeikyu(6, kPrevious, "2007/10/01", "1000");
    addBalance(kPrevious, "2007/10/01", "0", "1000", "0", "1000");
    addBalance(kPrevious, "2007/11/01", "900", "0", "0", "900");
    // A balance that is not zenzan + seikyu - nyukin.
    addSeikyu(7, kBalance, "2007/10/01", "1000");
    addBalance(kBalance, "2007/10/01", "0", "1000", "0", "1200");
    addBalance(kBalance, "2007/11/01", "1200", "0", "0", "1200");
    // November billed without a row; December carries October on.
    addSeikyu(8, kMissing, "2007/10/01", "100");
    addBalance(kMissing, "2007/10/01", "0", "100", "0", "100");
    addSeikyu(9, kMissing, "2007/11/01", "700");
    addBalance(kMissing, "2007/12/01", "100", "0", "0", "100");
    // Rows off the first day: a balance row and a bill.
    addBalance(kOffDay, "2007/10/15", "0", "5", "0", "5");
    addSeikyu(10, kOffDay, "2007/11/20", "40");
    addSeikyu(11, kOffDay, "2007/12/01", "60");
    addBalance(kOffDay, "2007/12/01", "5", "60", "0", "65");
    // Several at once: NULLs, a wrong balance, a cut-off chain, a missing month.
    addSeikyu(12, kSeveral, "2007/10/01", "1000");
    addNyukin(3, kSeveral, "2007/10/01", "100");
    addBalance(kSeveral, "2007/10/01", "NULL", "1000", "NULL", "900");
    addBalance(kSeveral, "2007/11/01", "500", "0", "0", "NULL");
    addNyukin(4, kSeveral, "2007/12/01", "200");
    // The column's extreme, one unit off.
    addSeikyu(13, kExtreme, "2007/10/01", "922337203685477.5807");
    addBalance(kExtreme, "2007/10/01", "0", "922337203685477.5806", "0", "922337203685477.5806");
  }

  static std::vector<LedgerBreak> brokenLedgerBreaks() {
    const Money extreme = Money::fromUnits(9223372036854775807);
    return {
        {kBilledSum, kOct, LedgerRule::BilledSum, yen(1000), yen(1200)},
        {kPaidSum, kOct, LedgerRule::PaidSum, yen(0), yen(300)},
        {kPrevious, kNov, LedgerRule::PreviousBalance, yen(900), yen(1000)},
        {kBalance, kOct, LedgerRule::Balance, yen(1200), yen(1000)},
        {kMissing, kNov, LedgerRule::MissingRow, none(), yen(800)},
        {kOffDay, QDate(2007, 10, 15), LedgerRule::NotFirstOfMonth, none(), none()},
        {kOffDay, QDate(2007, 11, 20), LedgerRule::NotFirstOfMonth, none(), none()},
        {kSeveral, kOct, LedgerRule::PaidSum, none(), yen(100)},
        {kSeveral, kOct, LedgerRule::PreviousBalance, none(), yen(0)},
        {kSeveral, kOct, LedgerRule::Balance, yen(900), yen(1000)},
        {kSeveral, kNov, LedgerRule::PreviousBalance, yen(500), yen(900)},
        {kSeveral, kNov, LedgerRule::Balance, none(), yen(500)},
        {kSeveral, kDec, LedgerRule::MissingRow, none(), yen(-200)},
        {kExtreme, kOct, LedgerRule::BilledSum, extreme - Money::fromUnits(1), extreme},
    };
  }
};
