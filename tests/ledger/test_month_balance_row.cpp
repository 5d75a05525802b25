// Every writer stores a month's balance row as a typed payment stores it
// (StoreMonthBalance): the billing import and the debit import, on ledgers
// whose month row another rule left otherwise - a NULL zenzan after an
// earlier month, a NULL zenzan in the patient's first row, a payment in the
// row without a payment row, payment rows without the row.  For each ledger
// and writer, on the real server: the writer's rows, written out, and the
// same rows from StoreMonthBalance run on the balances as they were and the
// bills and payments the writer left.

#include <QDate>
#include <functional>

#include "core/progress.h"
#include "ledger/balances/balance.h"
#include "ledger/billing_import/billed_amount_import.h"
#include "ledger/debit_import/debit_store.h"
#include "ledger_fixture.h"

namespace {

const QDate kRowNovember(2007, 11, 1);
const QDate kRowDecember(2007, 12, 1);
const QDate kDebitDate(2007, 12, 27);

// A balance row: month, zenzan, seikyu, nyukin, kurikoshi, as SQL text.
using BalanceText = QStringList;

struct LedgerCase {
  const char* what;
  QList<BalanceText> balances;
  QStringList decemberPayments;        // nyukin rows of 2007/12
  QList<QStringList> afterImport;      // zandaka rows after the billing import
  QList<QStringList> afterDebit;       // after the debit import
};

// The billing import stores 3000 for care in December; the debit stores a
// debit of 2000 as December's payment, replacing any other.
const LedgerCase kCases[] = {
    {"a NULL zenzan after an earlier month",
     {{"2007/11/01", "0", "500", "0", "500"},
      {"2007/12/01", "NULL", "0", "0", "NULL"},
      {"2008/01/01", "0", "0", "0", "0"}},
     {},
     {{"1", "2007/11/01", "0", "500", "0", "500"},
      {"1", "2007/12/01", "500", "3000", "0", "3500"},
      {"1", "2008/01/01", "3500", "0", "0", "3500"}},
     {{"1", "2007/11/01", "0", "500", "0", "500"},
      {"1", "2007/12/01", "500", "0", "2000", "-1500"},
      {"1", "2008/01/01", "-1500", "0", "0", "-1500"}}},
    {"a NULL zenzan in the first row",
     {{"2007/12/01", "NULL", "0", "0", "NULL"}},
     {},
     {{"1", "2007/12/01", "0", "3000", "0", "3000"}},
     {{"1", "2007/12/01", "0", "0", "2000", "-2000"}}},
    {"a payment in the row without a payment row",
     {{"2007/11/01", "0", "500", "0", "500"}, {"2007/12/01", "500", "0", "2000", "-1500"}},
     {},
     {{"1", "2007/11/01", "0", "500", "0", "500"}, {"1", "2007/12/01", "500", "3000", "0", "3500"}},
     {{"1", "2007/11/01", "0", "500", "0", "500"},
      {"1", "2007/12/01", "500", "0", "2000", "-1500"}}},
    {"payment rows without the row",
     {{"2007/11/01", "0", "500", "0", "500"}},
     {"1200"},
     {{"1", "2007/11/01", "0", "500", "0", "500"},
      {"1", "2007/12/01", "500", "3000", "1200", "2300"}},
     {{"1", "2007/11/01", "0", "500", "0", "500"},
      {"1", "2007/12/01", "500", "0", "2000", "-1500"}}},
};

}  // namespace

class MonthBalanceRowTest : public LedgerTest {
 protected:
  void fill(const LedgerCase& c) {
    for (const char* table : {"nyukin", "seikyu", "zandaka"}) exec(QString("DELETE FROM ") + table);
    fillBalances(c);
    int id = 0;
    for (const QString& amount : c.decemberPayments) addNyukin(id++, 1, "2007/12/01", amount);
  }
  void fillBalances(const LedgerCase& c) {
    for (const BalanceText& b : c.balances) addBalance(1, b[0], b[1], b[2], b[3], b[4]);
  }

  QList<QStringList> zandakaRows() {
    return rows("SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                " ORDER BY patient_id, claim_date");
  }

  // What a typed payment stores from the bills and payments the writer
  // left: the balance rows put back as they were, then StoreMonthBalance.
  QList<QStringList> typedPaymentResult(const LedgerCase& c) {
    Transaction transaction(*db_);
    exec("DELETE FROM zandaka");
    fillBalances(c);
    StoreMonthBalance(*db_, 1, kRowDecember);
    return zandakaRows();
  }

  void importBilledAmounts() {
    const ImportRowValues row{1, "P1", kRowNovember, Money::fromYen(3000), Money()};
    Progress progress;
    EXPECT_EQ(ImportBilledAmounts(*db_, kRowDecember, {row}, progress), 1);
  }

  // The debit as the screen stores it: the plan from the preview of the
  // ledger as it stands, the row ticked to replace any payment.
  void importDebit() {
    DebitRecord record;
    record.recordNumber = 2;
    record.amount = Money::fromYen(2000);
    record.customerNumber = "00000000000000000001";
    record.resultCode = '0';
    DebitImportPlan plan;
    plan.billingMonth = kRowDecember;
    plan.debitDate = kDebitDate;
    plan.records = {record};
    const QList<DebitPreviewRow> preview = BuildDebitPreview(
        plan.records, DebitLedgerSnapshot::Read(*db_, kRowDecember, kDebitDate, plan.rule));
    ASSERT_TRUE(preview[0].action == DebitAction::Import ||
                preview[0].action == DebitAction::AlreadyPaid);
    plan.ticked = {{0, preview[0].action, 1, false}};
    Progress progress;
    EXPECT_EQ(ImportDebitPayments(*db_, plan, progress), Money::fromYen(2000));
  }
};

TEST_F(MonthBalanceRowTest, BothImportsStoreTheMonthRowAsATypedPaymentDoes) {
  addPatient({.id = 1});
  const struct {
    const char* writer;
    std::function<void()> run;
    QList<QStringList> LedgerCase::*expected;
  } writers[] = {
      {"billing import", [this] { importBilledAmounts(); }, &LedgerCase::afterImport},
      {"debit import", [this] { importDebit(); }, &LedgerCase::afterDebit},
  };
  for (const LedgerCase& c : kCases) {
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(w.writer) + ", " + c.what);
      fill(c);
      w.run();
      const QList<QStringList> stored = zandakaRows();
      EXPECT_EQ(stored, c.*w.expected);
      EXPECT_EQ(stored, typedPaymentResult(c));
    }
  }
}
