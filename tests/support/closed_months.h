#pragma once
// For the tests that close billing months.  The database refuses every write
// into a closed month, the fixtures' emptying of the tables too, so every
// month is opened again before and after each test.  The close row is never
// deleted, and opening it this way leaves an entry in the change history.

#include <QDate>

#include "ledger/closing/ledger_close.h"
#include "ledger_fixture.h"

template <typename Fixture>
class WithMonthsOpened : public Fixture {
 protected:
  void SetUp() override {
    openEveryMonth();
    Fixture::SetUp();
  }

  void TearDown() override {
    Fixture::TearDown();
    openEveryMonth();
  }

  // Closes the months up to `month` on a connection of its own, as another
  // desk would.
  void closeThrough(const QDate& month) { CloseMonths(*LedgerTest::scratch_->open(), month); }

  static void openEveryMonth() {
    LedgerTest::scratch_->open()->exec(
        "UPDATE HOSEIKYU_LEDGER_CLOSE SET CLOSED_THROUGH = NULL, REASON = 'test'");
  }
};
