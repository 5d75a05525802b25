// The balance chain on the real server.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "ledger/balances/balance.h"
#include "ledger/balances/balance_sql.h"
#include "core/billing_month.h"
#include "core/money.h"
#include "scratch_database.h"
#include "db/database.h"
#include "money_helpers.h"

// Readable failure messages (found by argument-dependent lookup).
inline void PrintTo(const QDate& d, std::ostream* out) { *out << d.toString(Qt::ISODate).toStdString(); }

namespace {

struct Row {
  std::optional<Money> previousBalance, billed, paid, carriedForward;
  friend bool operator==(const Row&, const Row&) = default;
};
using Key = std::pair<std::int32_t, QDate>;  // patient, month
using Table = std::map<Key, Row>;

std::ostream& operator<<(std::ostream& out, const std::optional<Money>& m) {
  return out << (m ? m->toPlainText().toStdString() : std::string("NULL"));
}
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.previousBalance << ", " << r.billed << ", " << r.paid << ", " << r.carriedForward
             << "}";
}

QString text(Money m) { return m.toPlainText(); }

// The balance carried into the month: the kurikoshi of the patient's latest
// row before it, a NULL one counting as 0; nothing without such a row.
std::optional<Money> CarryInto(Db& db, std::int32_t patientId, const QDate& month) {
  QSqlQuery q = db.query("SELECT " +
                         ExactMoneySql(EarlierCarrySql(QString::number(patientId), SqlDate(month))) +
                         " FROM RDB$DATABASE");
  std::optional<Money> carry;
  if (q.next()) carry = MoneyFromField(q.value(0));
  CheckQuery(q);
  return carry;
}

// The reference the carry-forward is measured against, one row at a time:
// the month's row, if any, gets the balance carried into it as zenzan and
// zenzan + seikyu - nyukin (computed by the server) as kurikoshi.
void RederiveRowFromCarry(Db& db, std::int32_t patientId, const QDate& month) {
  const QString previous = text(CarryInto(db, patientId, month).value_or(Money()));
  db.exec("UPDATE zandaka SET zenzan=" + previous + ",kurikoshi=" + previous + "+seikyu-nyukin" +
          " WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(month));
}

// The carry-forward walked month by month, one calendar month after another
// up to the patient's last row, each month that has a row re-derived by
// RederiveRowFromCarry.  PropagateBalances must leave exactly what this
// leaves.
void MonthByMonthPropagate(Db& db, std::int32_t patientId, const QDate& month) {
  QDate last;
  {
    QSqlQuery q = db.query("SELECT MAX(claim_date) FROM zandaka WHERE patient_id=" +
                           QString::number(patientId) + " AND claim_date>" + SqlDate(month));
    if (q.next() && !q.value(0).isNull()) last = q.value(0).toDate();
    CheckQuery(q);
  }
  if (!last.isValid()) return;
  const QDate first(month.year(), month.month(), 1);
  for (QDate d = AddMonths(first, 1); d <= last; d = AddMonths(d, 1))
    RederiveRowFromCarry(db, patientId, d);
}

// One scratch database for the whole file; each test uses its own patients.
class Balance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scratch_ = new ScratchDatabase(); }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  void SetUp() override { db_ = scratch_->open(); }

  // A row as a writer leaves it: kurikoshi = zenzan + seikyu - nyukin.
  void insertRow(std::int32_t patient, QDate month, Money zenzan, Money seikyu, Money nyukin) {
    insertRaw(patient, month, zenzan, seikyu, nyukin, zenzan + seikyu - nyukin);
  }
  void insertRaw(std::int32_t patient, QDate month, Money zenzan, Money seikyu, Money nyukin,
                 Money kurikoshi) {
    db_->exec("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi) VALUES (" +
              SqlDate(month) + "," + QString::number(patient) + "," + text(zenzan) + "," +
              text(seikyu) + "," + text(nyukin) + "," + text(kurikoshi) + ")");
  }
  // What the payment entry does to an existing row before it propagates.
  void writeRow(std::int32_t patient, QDate month, Money seikyu, Money nyukin) {
    const Money zenzan = CarryInto(*db_, patient, month).value_or(Money());
    db_->exec("UPDATE zandaka SET zenzan=" + text(zenzan) + ",seikyu=" + text(seikyu) +
              ",nyukin=" + text(nyukin) + ",kurikoshi=" + text(zenzan + seikyu - nyukin) +
              " WHERE patient_id=" + QString::number(patient) + " AND claim_date=" +
              SqlDate(month));
  }

  // Runs `write` followed by the month-by-month walk in a transaction that is
  // rolled back, then `write` followed by PropagateBalances for good; both
  // must leave the same table, which is returned.
  Table propagateBothWays(const std::function<void()>& write, std::int32_t patient, QDate month) {
    Table expected;
    {
      Transaction reference(*db_);
      write();
      MonthByMonthPropagate(*db_, patient, month);
      expected = readTable();
    }
    Transaction transaction(*db_);
    write();
    PropagateBalances(*db_, patient, month);
    transaction.commit();
    const Table actual = readTable();
    EXPECT_EQ(rowsOf(actual, patient), rowsOf(expected, patient));
    EXPECT_EQ(rowsNotOf(actual, patient), rowsNotOf(expected, patient));
    return actual;
  }

  Table readTable() { return readTable(*db_); }
  static Table readTable(Db& db) {
    Table table;
    QSqlQuery q = db.query("SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi "
                           "FROM zandaka");
    while (q.next())
      table[{q.value(0).toInt(), q.value(1).toDate()}] =
          Row{MoneyFromField(q.value(2)), MoneyFromField(q.value(3)), MoneyFromField(q.value(4)),
              MoneyFromField(q.value(5))};
    CheckQuery(q);
    return table;
  }
  Row row(std::int32_t patient, QDate month) {
    const Table table = readTable();
    const auto it = table.find({patient, month});
    return it == table.end() ? Row{} : it->second;
  }
  static Table rowsOf(const Table& table, std::int32_t patient) {
    Table rows;
    for (const auto& [key, value] : table)
      if (key.first == patient) rows[key] = value;
    return rows;
  }
  static Table rowsNotOf(const Table& table, std::int32_t patient) {
    Table rows;
    for (const auto& [key, value] : table)
      if (key.first != patient) rows[key] = value;
    return rows;
  }

  static inline ScratchDatabase* scratch_ = nullptr;
  std::unique_ptr<Db> db_;
};

const QDate kOct(2007, 10, 1), kNov(2007, 11, 1), kDec(2007, 12, 1), kJan(2008, 1, 1);

// Both chain rules (zenzan from the latest earlier row, kurikoshi = zenzan +
// seikyu - nyukin) for every patient of the table: empty when they
// hold, otherwise what is wrong.
std::string chainViolations(const Table& table) {
  std::string problems;
  std::int32_t patient = 0;
  std::optional<Money> previous;  // kurikoshi of the patient's previous row
  bool first = true;
  for (const auto& [key, r] : table) {  // ordered by patient, then month
    if (first || key.first != patient) previous = Money();
    first = false;
    patient = key.first;
    const std::string where = std::to_string(key.first) + " " +
                              key.second.toString(Qt::ISODate).toStdString() + ": ";
    if (r.previousBalance != previous) problems += where + "zenzan is not the previous kurikoshi\n";
    if (!r.previousBalance || !r.billed || !r.paid || !r.carriedForward ||
        *r.carriedForward != *r.previousBalance + *r.billed - *r.paid)
      problems += where + "kurikoshi is not zenzan + seikyu - nyukin\n";
    previous = r.carriedForward;
  }
  return problems;
}

}  // namespace

TEST_F(Balance, PreviousBalanceTakesTheLatestEarlierRowAndIsNothingWithoutOne) {
  const std::int32_t p = 100;
  EXPECT_EQ(PreviousBalance(*db_, p, kDec), std::nullopt);
  insertRow(p, QDate(2007, 6, 1), Money(), yen(100), Money());
  insertRow(p, kOct, yen(100), yen(-2350), Money());
  insertRow(p, kDec, yen(-2250), yen(5), Money());
  EXPECT_EQ(PreviousBalance(*db_, p, QDate(2007, 6, 1)), Money());  // its own opening balance
  EXPECT_EQ(PreviousBalance(*db_, p, QDate(2007, 5, 1)), std::nullopt);
  EXPECT_EQ(PreviousBalance(*db_, p, kOct), yen(100));
  EXPECT_EQ(PreviousBalance(*db_, p, kNov), yen(-2250));
  EXPECT_EQ(PreviousBalance(*db_, p, kDec), yen(-2250));
  EXPECT_EQ(PreviousBalance(*db_, p, kJan), yen(-2245));
  EXPECT_EQ(PreviousBalance(*db_, p + 1, kJan), std::nullopt);
}

TEST_F(Balance, OctoberNovemberDecember) {
  const std::int32_t p = 200;
  insertRow(p, QDate(2007, 9, 1), Money(), yen(500), Money());  // 500
  insertRow(p, kOct, yen(500), yen(1000), yen(0));                // 1500
  insertRow(p, kNov, yen(1500), yen(2000), yen(1500));            // 2000
  insertRow(p, kDec, yen(2000), yen(3000), yen(1000));            // 4000
  writeRow(p, kOct, yen(1000), yen(1200));  // October now 500+1000-1200 = 300
  PropagateBalances(*db_, p, kOct);
  EXPECT_EQ(row(p, kOct), (Row{yen(500), yen(1000), yen(1200), yen(300)}));
  EXPECT_EQ(row(p, kNov), (Row{yen(300), yen(2000), yen(1500), yen(800)}));
  EXPECT_EQ(row(p, kDec), (Row{yen(800), yen(3000), yen(1000), yen(2800)}));
  EXPECT_EQ(row(p, QDate(2007, 9, 1)), (Row{Money(), yen(500), Money(), yen(500)}));
}

TEST_F(Balance, OctoberAndDecemberOnly) {
  const std::int32_t p = 300;
  insertRow(p, kOct, Money(), yen(1000), Money());
  insertRow(p, kDec, yen(1000), yen(3000), yen(500));
  writeRow(p, kOct, yen(4000), yen(100));
  PropagateBalances(*db_, p, kOct);
  EXPECT_EQ(row(p, kNov), Row{});
  EXPECT_EQ(row(p, kDec), (Row{yen(3900), yen(3000), yen(500), yen(6400)}));
  EXPECT_EQ(chainViolations(rowsOf(readTable(), p)), "");
}

TEST_F(Balance, ChangeToTheLatestMonthWritesNothingMore) {
  const std::int32_t p = 400;
  // Deliberately inconsistent earlier rows: propagation from December must
  // not touch them (nor anything else).
  insertRaw(p, kOct, yen(7), yen(1), yen(2), yen(99));
  insertRaw(p, kNov, yen(8), yen(3), yen(4), yen(98));
  insertRow(p, kDec, yen(98), yen(10), yen(20));
  const Table before = readTable();
  PropagateBalances(*db_, p, kDec);
  PropagateBalances(*db_, p, kJan);  // no row at all from there on
  EXPECT_EQ(readTable(), before);
}

TEST_F(Balance, EarliestRowGetsZenzanZero) {
  const std::int32_t p = 500;
  insertRaw(p, kNov, yen(123), yen(1000), yen(0), yen(1123));  // wrong zenzan
  insertRow(p, kDec, yen(1123), yen(50), yen(0));
  PropagateBalances(*db_, p, kOct);  // from the month before the earliest row
  EXPECT_EQ(row(p, kNov), (Row{Money(), yen(1000), Money(), yen(1000)}));
  EXPECT_EQ(row(p, kDec), (Row{yen(1000), yen(50), Money(), yen(1050)}));
}

TEST_F(Balance, OverpaymentCarriesANegativeBalance) {
  const std::int32_t p = 600;
  insertRow(p, kOct, Money(), yen(1000), yen(1000));
  insertRow(p, kNov, Money(), yen(2000), yen(0));
  insertRow(p, kDec, yen(2000), Money::fromUnits(5), Money());
  writeRow(p, kOct, yen(1000), yen(4500));  // overpaid by 3500
  PropagateBalances(*db_, p, kOct);
  EXPECT_EQ(row(p, kOct).carriedForward, yen(-3500));
  EXPECT_EQ(row(p, kNov), (Row{yen(-3500), yen(2000), Money(), yen(-1500)}));
  EXPECT_EQ(row(p, kDec), (Row{yen(-1500), Money::fromUnits(5), Money(),
                               Money::fromUnits(-15000000 + 5)}));
  EXPECT_EQ(PreviousBalance(*db_, p, kJan), Money::fromUnits(-14999995));
}

TEST_F(Balance, OtherPatientsAreNotTouched) {
  const std::int32_t p = 700;
  for (std::int32_t other : {p - 1, p + 1}) {  // inconsistent on purpose
    insertRaw(other, kOct, yen(1), yen(1), yen(1), yen(1));
    insertRaw(other, kNov, yen(5), yen(5), yen(5), yen(5));
    insertRaw(other, kDec, yen(9), yen(9), yen(9), yen(9));
  }
  insertRow(p, kOct, Money(), yen(10), Money());
  insertRow(p, kNov, Money(), yen(10), Money());
  insertRow(p, kDec, Money(), yen(10), Money());
  const Table before = readTable();
  PropagateBalances(*db_, p, kOct);
  const Table after = readTable();
  EXPECT_EQ(rowsNotOf(after, p), rowsNotOf(before, p));
  EXPECT_EQ(chainViolations(rowsOf(after, p)), "");
  EXPECT_EQ(after.at({p, kDec}).carriedForward, yen(30));
}

TEST_F(Balance, RunsInsideTheCallersTransaction) {
  const std::int32_t p = 800;
  insertRow(p, kOct, Money(), yen(1000), Money());
  insertRow(p, kNov, yen(1000), yen(1000), Money());
  insertRow(p, kDec, yen(2000), yen(1000), Money());
  const Table before = readTable();
  {
    Transaction transaction(*db_);
    writeRow(p, kOct, yen(5000), Money());
    PropagateBalances(*db_, p, kOct);
    // The same handle sees its own uncommitted work...
    EXPECT_EQ(row(p, kDec).carriedForward, yen(7000));
    EXPECT_EQ(PreviousBalance(*db_, p, kJan), yen(7000));
    // ...another connection does not.
    auto other = scratch_->open();
    EXPECT_EQ(readTable(*other).at({p, kDec}).carriedForward, yen(3000));
  }  // rolled back
  EXPECT_EQ(readTable(), before);
}

TEST_F(Balance, ErrorsReachTheCaller) {
  ScratchDatabase noLedger(ScratchDatabase::Tables::None);
  auto db = noLedger.open();
  EXPECT_THROW(PreviousBalance(*db, 1, kOct), DbError);
  EXPECT_THROW(StoreMonthBalance(*db, 1, kOct), DbError);
  EXPECT_THROW(PropagateBalances(*db, 1, kOct), DbError);
}

// Rows the writers never leave but a database may hold: NULL amounts, a NULL
// balance, rows off a month's first day, a month given after its first day.
// The carry-forward treats them exactly as the month-by-month walk does.
TEST_F(Balance, OddRowsAsTheMonthByMonthWalkTreatsThem) {
  struct StoredRow {
    const char* month;
    const char* amounts;  // zenzan, seikyu, nyukin, kurikoshi as SQL
  };
  struct Case {
    const char* what;
    QDate month;
    std::vector<StoredRow> rows;
  };
  const std::vector<StoredRow> offDayRows = {
      {"2007/10/01", "0,100,0,100"}, {"2007/10/15", "1,2,3,777"}, {"2007/11/01", "100,10,0,110"},
      {"2007/11/20", "0,0,0,NULL"}, {"2007/12/01", "0,1,0,1"}};
  const std::vector<Case> cases = {
      {"NULL amounts in later rows", kOct,
       {{"2007/10/01", "0,100,0,100"}, {"2007/11/01", "100,NULL,50,50"}, {"2007/12/01", "50,10,NULL,60"},
        {"2008/01/01", "60,5,0,65"}}},
      {"a NULL balance in the month", QDate(2007, 9, 1),
       {{"2007/09/01", "0,100,NULL,NULL"}, {"2007/10/01", "5,100,0,105"}, {"2007/11/01", "105,7,0,112"}}},
      {"rows off the first day", kOct, offDayRows},
      {"the month given after its first day", QDate(2007, 10, 10), offDayRows},
  };
  std::int32_t patient = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++patient;
    for (const StoredRow& r : c.rows)
      db_->exec(QString("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi)"
                        " VALUES ('%1',%2,%3)")
                    .arg(r.month)
                    .arg(patient)
                    .arg(r.amounts));
    const Table before = readTable();
    const Table after = propagateBothWays([] {}, patient, c.month);
    EXPECT_NE(rowsOf(after, patient), rowsOf(before, patient));  // the case changes something
    EXPECT_EQ(rowsNotOf(after, patient), rowsNotOf(before, patient));
  }
}

// Random patients with gaps between their months; random changes to a
// patient's first, a middle, its last or any month (a gap, or before or after
// all its rows), each followed by the carry-forward.  Each change runs twice
// from the same table, once with the month-by-month walk and once with
// PropagateBalances, and both must leave the same table.  That table must
// also equal a model computed here: every chain satisfies both rules, and no
// other patient's rows changed.
TEST_F(Balance, RandomChains) {
  const unsigned seed = 20071201;
  std::printf("RandomChains seed: %u\n", seed);
  std::mt19937 rng(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  auto amount = [&]() {
    switch (pick(0, 9)) {
      case 0: return Money();
      case 1: return Money::fromYen(-pick(1, 50000));   // a cancelled bill
      case 2: return Money::fromUnits(pick(1, 99999));  // a fraction
      default: return Money::fromYen(pick(0, 200000));
    }
  };
  const QDate firstMonth(2005, 1, 1);
  const int monthCount = 24;
  const std::vector<std::int32_t> patients = {-7, 0, 1, 42, 2147483647};

  // The model: the patient's rows with consistent chains.
  Table model;
  auto rederive = [&](std::int32_t patient) {
    Money carry;
    for (auto& [key, r] : model) {
      if (key.first != patient) continue;
      r.previousBalance = carry;
      r.carriedForward = carry + *r.billed - *r.paid;
      carry = *r.carriedForward;
    }
  };
  auto monthsOf = [&](std::int32_t patient) {
    std::vector<QDate> months;
    for (const auto& [key, r] : model)
      if (key.first == patient) months.push_back(key.second);
    return months;
  };
  for (std::int32_t patient : patients) {
    for (int m = 0; m < monthCount; ++m)
      if (pick(0, 2) != 0) model[{patient, firstMonth.addMonths(m)}] = Row{Money(), amount(), amount(), Money()};
    rederive(patient);
  }
  for (const auto& [key, r] : model)
    insertRaw(key.first, key.second, *r.previousBalance, *r.billed, *r.paid, *r.carriedForward);
  Table all = readTable();
  for (const auto& [key, r] : all)
    if (std::find(patients.begin(), patients.end(), key.first) == patients.end())
      model[key] = r;  // earlier tests' rows: must stay as they are
  ASSERT_EQ(all, model);

  const char* const kinds[] = {"first", "middle", "last", "any"};
  for (int change = 0; change < 40; ++change) {
    const std::int32_t patient = patients[pick(0, static_cast<int>(patients.size()) - 1)];
    const std::vector<QDate> months = monthsOf(patient);
    const int kind = months.empty() ? 3 : change % 4;
    QDate month;
    switch (kind) {
      case 0: month = months.front(); break;
      case 1: month = months[months.size() / 2]; break;
      case 2: month = months.back(); break;
      default: month = firstMonth.addMonths(pick(-2, monthCount + 1));
    }
    const Money seikyu = amount(), nyukin = amount();
    const bool hasRow = model.count({patient, month}) > 0;
    SCOPED_TRACE("change " + std::to_string(change) + " (" + kinds[kind] + " month): patient " +
                 std::to_string(patient) + " " + month.toString(Qt::ISODate).toStdString());
    // The writer: the month's row from the carry into it and the month's sums.
    auto write = [&] {
      const Money zenzan = CarryInto(*db_, patient, month).value_or(Money());
      if (hasRow) {
        writeRow(patient, month, seikyu, nyukin);
      } else {
        insertRow(patient, month, zenzan, seikyu, nyukin);
      }
    };
    const Table actual = propagateBothWays(write, patient, month);

    model[{patient, month}] = Row{Money(), seikyu, nyukin, Money()};
    rederive(patient);
    ASSERT_EQ(chainViolations(rowsOf(actual, patient)), "");
    ASSERT_EQ(rowsNotOf(actual, patient), rowsNotOf(model, patient));
    ASSERT_EQ(actual, model);
  }
  for (std::int32_t patient : patients) EXPECT_EQ(chainViolations(rowsOf(model, patient)), "");
}

// The balance a month starts from, as the list shows it: the month's own
// zenzan when its row holds one, else the latest earlier row's carry, else 0.
TEST_F(Balance, PreviousBalanceIsTheMonthsZenzanElseTheLatestEarlierCarry) {
  const std::int32_t p = 9900;
  EXPECT_EQ(PreviousBalance(*db_, p, kDec), std::nullopt);
  insertRaw(p, kOct, Money(), yen(100), Money(), yen(100));
  EXPECT_EQ(PreviousBalance(*db_, p, kOct), Money());      // the first row starts at 0
  EXPECT_EQ(PreviousBalance(*db_, p, kNov), yen(100));     // no row: October's carry
  insertRaw(p, kNov, yen(700), yen(5), Money(), yen(705)); // an opening balance of its own
  EXPECT_EQ(PreviousBalance(*db_, p, kNov), yen(700));
  db_->exec("UPDATE zandaka SET zenzan=NULL WHERE patient_id=9900 AND claim_date=" + SqlDate(kNov));
  EXPECT_EQ(PreviousBalance(*db_, p, kNov), yen(100));     // NULL zenzan: October's carry
  EXPECT_EQ(PreviousBalance(*db_, p, kJan), yen(705));     // the latest earlier row, not October
  db_->exec("UPDATE zandaka SET kurikoshi=NULL WHERE patient_id=9900 AND claim_date=" + SqlDate(kNov));
  EXPECT_EQ(PreviousBalance(*db_, p, kJan), Money());      // a NULL carry counts as 0
  insertRaw(p, QDate(2008, 2, 1), Money::fromPlainText("987654321098.7654").value(), Money(),
            Money(), Money());
  EXPECT_EQ(PreviousBalance(*db_, p, QDate(2008, 2, 1))->toPlainText(), "987654321098.7654");
  // The suite shares its database: amounts no double holds stay in this test.
  db_->exec("DELETE FROM zandaka WHERE patient_id=9900");
}

// The month's row is written from the stored balance and the month's sums,
// exactly at amounts no double holds; a balance past the range of money
// fails as a database error and writes nothing.
TEST_F(Balance, StoreMonthBalanceIsExactAndRefusesABalancePastTheRange) {
  const std::int32_t p = 9901;
  insertRaw(p, kNov, Money(), Money(), Money(), Money::fromPlainText("987654321098.7654").value());
  db_->exec("INSERT INTO seikyu (seikyu_id, patient_id, claim_date, kingaku) VALUES (90101, 9901, " +
            SqlDate(kDec) + ", 0.0001)");
  MonthBalance stored;
  {
    Transaction transaction(*db_);
    stored = StoreMonthBalance(*db_, p, kDec);
    transaction.commit();
  }
  EXPECT_EQ(stored.carriedForward.toPlainText(), "987654321098.7655");
  QSqlQuery exact = db_->query("SELECT CAST(zenzan AS VARCHAR(32)), CAST(kurikoshi AS VARCHAR(32))"
                               " FROM zandaka WHERE patient_id=9901 AND claim_date=" + SqlDate(kDec));
  ASSERT_TRUE(exact.next());
  EXPECT_EQ(exact.value(0).toString(), "987654321098.7654");
  EXPECT_EQ(exact.value(1).toString(), "987654321098.7655");

  db_->exec("UPDATE zandaka SET kurikoshi=922337203685477.5807 WHERE patient_id=9901 AND claim_date=" +
            SqlDate(kNov));
  db_->exec("DELETE FROM zandaka WHERE patient_id=9901 AND claim_date=" + SqlDate(kDec));
  {
    Transaction transaction(*db_);
    // Refused as input, not as a failure of the database.
    EXPECT_THROW(StoreMonthBalance(*db_, p, kDec), InputError);
  }
  QSqlQuery none = db_->query("SELECT COUNT(*) FROM zandaka WHERE patient_id=9901 AND claim_date=" +
                              SqlDate(kDec));
  ASSERT_TRUE(none.next());
  EXPECT_EQ(none.value(0).toInt(), 0);
  db_->exec("DELETE FROM zandaka WHERE patient_id=9901");
  db_->exec("DELETE FROM seikyu WHERE patient_id=9901");
}

namespace {

// The carry-forward of one patient from `month` on, the month's own row
// included, walked with the single-patient operations: RederiveRowFromCarry
// for the month and PropagateBalances after it when the patient has an earlier
// row; otherwise the earliest row keeps its zenzan (the opening balance) and
// only its kurikoshi is re-derived before the walk goes on from it.
void WalkFromMonthIncluded(Db& db, std::int32_t patient, const QDate& month) {
  if (CarryInto(db, patient, month)) {
    if (month.day() == 1) RederiveRowFromCarry(db, patient, month);
    PropagateBalances(db, patient, month);
    return;
  }
  QSqlQuery q = db.query("SELECT MIN(claim_date) FROM zandaka WHERE patient_id=" +
                         QString::number(patient) + " AND claim_date>=" + SqlDate(month));
  const QDate earliest = q.next() ? q.value(0).toDate() : QDate();
  CheckQuery(q);
  if (!earliest.isValid()) return;
  if (earliest.day() == 1)
    db.exec("UPDATE zandaka SET kurikoshi=zenzan+seikyu-nyukin WHERE patient_id=" +
            QString::number(patient) + " AND claim_date=" + SqlDate(earliest));
  PropagateBalances(db, patient, earliest);
}

}  // namespace

// Several patients carried forward at once leave exactly what the walk of
// each leaves, odd rows included, and no other patient's rows change.
TEST_F(Balance, ManyPatientsAtOnceAsTheWalkOfEach) {
  struct StoredRow {
    const char* month;
    const char* amounts;  // zenzan, seikyu, nyukin, kurikoshi as SQL
  };
  const std::vector<std::vector<StoredRow>> patients = {
      // An earlier row, the month's own row out of step, later rows with a gap.
      {{"2007/09/01", "0,100,0,100"}, {"2007/10/01", "7,50,0,1"}, {"2007/12/01", "0,1,1,0"}},
      // The month's row is the earliest: its opening balance 500 stays.
      {{"2007/10/01", "500,100,20,1"}, {"2007/11/01", "0,10,0,10"}},
      // The earliest row with a NULL opening balance, then NULL amounts.
      {{"2007/10/01", "NULL,100,0,100"}, {"2007/11/01", "0,NULL,0,5"},
       {"2007/12/01", "0,10,NULL,5"}, {"2008/01/01", "0,3,0,3"}},
      // Rows off the first day before and inside the range.
      {{"2007/09/20", "1,1,1,40"}, {"2007/10/01", "0,5,0,5"}, {"2007/10/15", "1,2,3,777"},
       {"2007/11/01", "0,10,0,10"}, {"2007/11/20", "0,0,0,NULL"}, {"2007/12/01", "0,1,0,1"}},
      // Only rows before the month: nothing to do.
      {{"2007/08/01", "0,9,0,1"}},
      // Amounts with fractions and large balances.
      {{"2007/09/01", "0,99999999999.9999,0,99999999999.9999"},
       {"2007/10/01", "0,0.0001,-99999999999.9999,0"}, {"2007/11/01", "0,-5.5,0,0"}},
  };
  const std::int32_t firstPatient = 1000;
  std::vector<std::int32_t> ids;
  for (std::size_t i = 0; i < patients.size(); ++i) {
    const std::int32_t patient = firstPatient + static_cast<std::int32_t>(i);
    ids.push_back(patient);
    for (const StoredRow& r : patients[i])
      db_->exec(QString("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi)"
                        " VALUES ('%1',%2,%3)")
                    .arg(r.month)
                    .arg(patient)
                    .arg(r.amounts));
  }
  const std::int32_t bystander = firstPatient + 100;  // out of step, not listed
  insertRaw(bystander, kOct, yen(1), yen(2), yen(3), yen(4));
  insertRaw(bystander, kNov, yen(5), yen(6), yen(7), yen(8));

  Table expected;
  {
    Transaction reference(*db_);
    for (std::int32_t patient : ids) WalkFromMonthIncluded(*db_, patient, kOct);
    expected = readTable();
  }
  const Table before = readTable();
  {
    Transaction transaction(*db_);
    PropagateBalancesForPatients(*db_, ids, kOct);
    transaction.commit();
  }
  const Table actual = readTable();
  EXPECT_EQ(actual, expected);
  EXPECT_NE(actual, before);
  EXPECT_EQ(actual.at({firstPatient + 1, kOct}), (Row{yen(500), yen(100), yen(20), yen(580)}));
  EXPECT_EQ(rowsOf(actual, bystander), rowsOf(before, bystander));

  PropagateBalancesForPatients(*db_, {}, kOct);  // no patients: nothing happens
  EXPECT_EQ(readTable(), actual);
}

// More patients than one statement takes, listed as one long run of
// consecutive ids and many single ids, or as many short runs with a gap
// between each (each run bound as two parameters): every listed patient is
// carried forward, none of the others is touched, a repeated id counts once.
TEST_F(Balance, ManyPatientsAcrossStatementsLeaveTheUnlistedAlone) {
  struct Case {
    const char* what;
    std::int32_t first, end;   // the patients with rows
    std::vector<std::int32_t> listed;
  };
  std::vector<std::int32_t> longRunAndSingles, shortRuns;
  for (std::int32_t p = 20000; p < 21250; ++p) longRunAndSingles.push_back(p);
  for (std::int32_t p = 21300; p < 21600; p += 2) longRunAndSingles.push_back(p);  // 150 single ids
  std::shuffle(longRunAndSingles.begin(), longRunAndSingles.end(), std::mt19937(7));
  longRunAndSingles.push_back(longRunAndSingles.front());
  for (std::int32_t p = 30000; p < 31350; p += 3) {  // 450 runs of two
    shortRuns.push_back(p);
    shortRuns.push_back(p + 1);
  }
  const std::vector<Case> cases = {
      {"a long run and single ids", 20000, 21600, longRunAndSingles},
      {"short runs", 30000, 31350, shortRuns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->execPrepared(R"(EXECUTE BLOCK (FIRST_ID INTEGER = ?, END_ID INTEGER = ?) AS
DECLARE p INTEGER;
BEGIN
  p = FIRST_ID;
  WHILE (p < END_ID) DO BEGIN
    INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi)
      VALUES ('2007/09/01', : p, 0, 100, 0, 100);
    INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,kurikoshi)
      VALUES ('2007/10/01', : p, 0, 50, 0, 0);
    p = p + 1;
  END
END)",
                      {c.first, c.end});

    Transaction transaction(*db_);
    PropagateBalancesForPatients(*db_, c.listed, kOct);
    transaction.commit();

    QSqlQuery q = db_->query(
        "SELECT patient_id FROM zandaka WHERE claim_date='2007/10/01' AND patient_id BETWEEN ? AND ?"
        " AND zenzan = 100 AND kurikoshi = 150 ORDER BY patient_id",
        {c.first, c.end - 1});
    std::vector<std::int32_t> carried;
    while (q.next()) carried.push_back(q.value(0).toInt());
    CheckQuery(q);
    std::vector<std::int32_t> expected = c.listed;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(carried, expected);
    db_->execPrepared("DELETE FROM zandaka WHERE patient_id BETWEEN ? AND ?", {c.first, c.end - 1});
  }
}

// Random tables out of step, random months, random sets of patients: one
// call for the set leaves what the walk of each patient leaves.
TEST_F(Balance, ManyPatientsAtOnceOnRandomTables) {
  const unsigned seed = 20080101;
  std::printf("ManyPatientsAtOnceOnRandomTables seed: %u\n", seed);
  std::mt19937 rng(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  auto amount = [&]() -> QString {
    switch (pick(0, 12)) {
      case 0: return "NULL";
      case 1: return QString::number(-pick(1, 50000));
      case 2: return Money::fromUnits(pick(1, 99999)).toPlainText();
      default: return QString::number(pick(0, 200000));
    }
  };
  const QDate firstMonth(2005, 1, 1);
  std::vector<std::int32_t> all;
  for (std::int32_t p = 5000; p < 5030; ++p) all.push_back(p);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    db_->exec("DELETE FROM zandaka WHERE patient_id BETWEEN 5000 AND 5029");
    for (std::int32_t p : all)
      for (int m = 0; m < 18; ++m) {
        if (pick(0, 2) == 0) continue;
        QDate date = firstMonth.addMonths(m);
        if (pick(0, 30) == 0) date = date.addDays(pick(1, 27));
        db_->exec(QString("INSERT INTO zandaka (claim_date,patient_id,zenzan,seikyu,nyukin,"
                          "kurikoshi) VALUES (%1,%2,%3,%4,%5,%6)")
                      .arg(SqlDate(date))
                      .arg(p)
                      .arg(amount(), amount(), amount(), amount()));
      }
    std::vector<std::int32_t> chosen;
    for (std::int32_t p : all)
      if (pick(0, 1) == 0) chosen.push_back(p);
    const QDate month = firstMonth.addMonths(pick(-1, 18));
    Table expected;
    {
      Transaction reference(*db_);
      for (std::int32_t p : chosen) WalkFromMonthIncluded(*db_, p, month);
      expected = readTable();
    }
    Transaction transaction(*db_);
    PropagateBalancesForPatients(*db_, chosen, month);
    ASSERT_EQ(readTable(), expected) << "from " << month.toString(Qt::ISODate).toStdString();
    transaction.commit();
  }
}
