// The repair on the real server: what it plans, the backup it writes first,
// the rows it writes in one transaction, and what it leaves when it cannot.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "broken_ledger.h"
#include "db/settings.h"
#include "ledger/check/ledger_repair.h"

using namespace std::chrono_literals;

namespace {

// Passed in as the current time, so that the name of the backup file, which holds date and time to
// the second, can be predicted.
const QDateTime kRepairTime(QDate(2008, 1, 15), QTime(9, 30, 5));

// Reads a backup file as lines without its byte-order mark. A file that cannot be opened gives no
// lines, and one without the mark gives a single line saying so, so both fail a comparison with a
// visible reason.
QStringList fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (!bytes.startsWith("\xEF\xBB\xBF")) return {"(no byte-order mark)"};
  QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
  // The CRLF after the last row leaves an empty piece at the end of the split. Left in, it would
  // count as a line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

class LedgerRepair : public BrokenLedgerTest {
 protected:
  void SetUp() override {
    BrokenLedgerTest::SetUp();
    ASSERT_TRUE(backupDir_.isValid());
  }

  // seikyu and nyukin exactly as stored, every column as text.
  QList<QStringList> billsAndPayments() {
    // The first column tells bills from payments, and NULL fills the claim type that payments
    // lack, because both halves of a UNION need the same columns. The fixed order makes a list
    // read before the repair comparable with one read after it.
    return rows("SELECT 's', seikyu_id, patient_id, claim_date, target_date, claim_type,"
                " provider_id, CAST(kingaku AS VARCHAR(32)), remarks FROM seikyu"
                " UNION ALL SELECT 'n', nyukin_id, patient_id, claim_date, nyukin_date, NULL,"
                " provider_id, CAST(kingaku AS VARCHAR(32)), remarks FROM nyukin ORDER BY 1, 2");
  }
  // Sorted by patient and month, the order in which the expected rows are written. Amounts are
  // compared as text, so a difference in the fourth decimal is not lost.
  QList<QStringList> zandaka() {
    return rows("SELECT patient_id, claim_date, CAST(zenzan AS VARCHAR(32)),"
                " CAST(seikyu AS VARCHAR(32)), CAST(nyukin AS VARCHAR(32)),"
                " CAST(kurikoshi AS VARCHAR(32)) FROM zandaka ORDER BY patient_id, claim_date");
  }
  // Writes a row the way zandaka() reads it, with four decimals: "1000" becomes "1000.0000", while
  // an amount that has a point already must be given with all its decimals. "NULL" passes
  // unchanged.
  static QStringList row(int patient, const QString& month, const QString& zenzan,
                         const QString& seikyu, const QString& nyukin, const QString& kurikoshi) {
    auto exact = [](const QString& amount) {
      if (amount == "NULL") return amount;
      return amount.contains('.') ? amount : amount + ".0000";
    };
    return {QString::number(patient), month, exact(zenzan), exact(seikyu), exact(nyukin),
            exact(kurikoshi)};
  }
  // Where a repair run at kRepairTime into the test's own folder puts its backup.
  QString backupPath() const {
    return QDir(backupDir_.path()).filePath(RepairBackupFileName(kRepairTime));
  }

  QTemporaryDir backupDir_;
};

TEST_F(LedgerRepair, RepairsEveryBreakWritesTheBackupFirstAndLeavesBillsAndPaymentsAlone) {
  fillBrokenLedger();
  const QList<QStringList> billsBefore = billsAndPayments();

  // Planning must not write. The repair below has to find the same work still to do and report the
  // same plan.
  const LedgerRepairPlan preview = PlanLedgerRepair(*db_);
  // Eleven rows, one per line of the backup further down: nine changed and two added, for patients
  // 2, 3, 4, 5, 6, 8 and 9.
  EXPECT_EQ(preview.rowCount(), 11);
  EXPECT_EQ(preview.addedRowCount(), 2);
  EXPECT_EQ(preview.patientCount(), 7);

  const LedgerRepairResult result = RepairLedger(*db_, backupDir_.path(), kRepairTime);
  EXPECT_EQ(result.repaired, preview);
  EXPECT_EQ(result.backupPath, backupPath());
  EXPECT_TRUE(result.backupPath.endsWith("帳簿修復前_20080115_093005.csv"));
  // A balance row dated on another day than the first of a month is reported, but the repair does
  // not move it. These breaks, and no others, are still there afterwards.
  std::vector<LedgerBreak> offDay;
  for (const LedgerBreak& b : brokenLedgerBreaks())
    if (b.rule == LedgerRule::NotFirstOfMonth) offDay.push_back(b);
  EXPECT_EQ(result.remaining, offDay);
  EXPECT_EQ(FindLedgerBreaks(*db_), offDay);

  EXPECT_EQ(billsAndPayments(), billsBefore);
  // In each row kurikoshi is zenzan + seikyu - nyukin, and it becomes the zenzan of the patient's
  // next row. kInStep in November: 1000 + 500 - 1000 = 500. kOffDay's row of 10/15 is kept and
  // still carries its 5 into December. kExtreme holds the largest amount a 64-bit integer with
  // four decimals can express, so sums must not pass through floating point.
  const QList<QStringList> expected = {
      row(kInStep, "2007/10/01", "0", "1000", "0", "1000"),
      row(kInStep, "2007/11/01", "1000", "500", "1000", "500"),
      row(kBilledSum, "2007/10/01", "0", "1200", "0", "1200"),
      row(kPaidSum, "2007/10/01", "0", "1000", "300", "700"),
      row(kPrevious, "2007/10/01", "0", "1000", "0", "1000"),
      row(kPrevious, "2007/11/01", "1000", "0", "0", "1000"),
      row(kBalance, "2007/10/01", "0", "1000", "0", "1000"),
      row(kBalance, "2007/11/01", "1000", "0", "0", "1000"),
      row(kMissing, "2007/10/01", "0", "100", "0", "100"),
      row(kMissing, "2007/11/01", "100", "700", "0", "800"),
      row(kMissing, "2007/12/01", "800", "0", "0", "800"),
      row(kOffDay, "2007/10/15", "0", "5", "0", "5"),
      row(kOffDay, "2007/12/01", "5", "60", "0", "65"),
      row(kSeveral, "2007/10/01", "0", "1000", "100", "900"),
      row(kSeveral, "2007/11/01", "900", "0", "0", "900"),
      row(kSeveral, "2007/12/01", "900", "0", "200", "700"),
      row(kExtreme, "2007/10/01", "0", "922337203685477.5807", "0", "922337203685477.5807"),
  };
  EXPECT_EQ(zandaka(), expected);

  // Old values first, then the new ones; empty for NULL and for an added row.
  const QStringList backup = fileLines(result.backupPath);
  // Only rows that change are listed. Both the old and the new values are written, so a repair can
  // be traced, or undone by hand, from the file alone. Dates have hyphens here, where the table
  // stores slashes, and amounts drop their trailing zeros.
  const QStringList expectedBackup = {
      "区分,利用者ID,請求月,前月残高,請求額,入金額,繰越額,"
      "修復後前月残高,修復後請求額,修復後入金額,修復後繰越額",
      "変更,2,2007-10-01,0,1000,0,1000,0,1200,0,1200",
      "変更,3,2007-10-01,0,1000,0,1000,0,1000,300,700",
      "変更,4,2007-11-01,900,0,0,900,1000,0,0,1000",
      "変更,5,2007-10-01,0,1000,0,1200,0,1000,0,1000",
      "変更,5,2007-11-01,1200,0,0,1200,1000,0,0,1000",
      "追加,6,2007-11-01,,,,,100,700,0,800",
      "変更,6,2007-12-01,100,0,0,100,800,0,0,800",
      "変更,8,2007-10-01,,1000,,900,0,1000,100,900",
      "変更,8,2007-11-01,500,0,0,,900,0,0,900",
      "追加,8,2007-12-01,,,,,900,0,200,700",
      "変更,9,2007-10-01,0,922337203685477.5806,0,922337203685477.5806,"
      "0,922337203685477.5807,0,922337203685477.5807",
  };
  EXPECT_EQ(backup, expectedBackup);

  // A second repair finds nothing to do and writes no file.
  const LedgerRepairResult again = RepairLedger(*db_, backupDir_.path(), kRepairTime.addSecs(1));
  EXPECT_TRUE(again.repaired.empty());
  EXPECT_TRUE(again.backupPath.isEmpty());
  EXPECT_EQ(QDir(backupDir_.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(LedgerRepair, AddedRowBeforeTheEarliestTakesTheOpeningBalanceOver) {
  // October has a bill but no balance row, and the only balance row is November's, so the repair
  // has to add a row before the earliest one.
  addSeikyu(1, 20, "2007/10/01", "100");
  addSeikyu(2, 20, "2007/11/01", "50");
  addBalance(20, "2007/11/01", "3000", "50", "0", "3050");  // opened with 3000
  RepairLedger(*db_, backupDir_.path(), kRepairTime);
  // The 3,000 moves to the new first row: 3000 + 100 = 3100, then 3100 + 50 = 3150. Starting
  // October from zero would lose the money owed from before the ledger began.
  EXPECT_EQ(zandaka(), (QList<QStringList>{row(20, "2007/10/01", "3000", "100", "0", "3100"),
                                           row(20, "2007/11/01", "3100", "50", "0", "3150")}));
}

TEST_F(LedgerRepair, ABackupFolderThatCannotBeWrittenStopsTheRepair) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  // A plain file where the folder should be: a path that exists but cannot hold a backup.
  const QString notAFolder = QDir(backupDir_.path()).filePath("file");
  {
    // The inner block creates the file empty and closes it again before the repair meets it.
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The second folder does not exist, and neither does its parent. The repair is expected to fail
  // on it and not to create it.
  for (const QString& folder : {notAFolder, QDir(backupDir_.path()).filePath("missing/folder")}) {
    SCOPED_TRACE(folder.toStdString());
    // The backup has its own error type, which tells a folder problem from a database one. Because
    // the backup comes first, no balance row may have changed by then.
    EXPECT_THROW(RepairLedger(*db_, folder, kRepairTime), RepairBackupError);
    EXPECT_EQ(zandaka(), before);
  }
}

TEST_F(LedgerRepair, ARowRefusedByATriggerChangesNothingAndTheBackupStays) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  exec("CREATE EXCEPTION repair_refused 'refused'");
  // Refuses one row only, the December row the repair has to add for patient 8. The ten others
  // could be stored, so an unchanged table shows that they are undone together with it.
  exec("CREATE TRIGGER refuse_patient_8 FOR zandaka BEFORE INSERT OR UPDATE AS BEGIN"
       " IF (NEW.patient_id = 8 AND NEW.claim_date = '2007/12/01') THEN EXCEPTION repair_refused;"
       " END");
  // Runs however the test ends. The trigger goes first because it uses the exception, which cannot
  // be dropped while something depends on it.
  auto dropTrigger = qScopeGuard([&] {
    exec("DROP TRIGGER refuse_patient_8");
    exec("DROP EXCEPTION repair_refused");
  });
  EXPECT_THROW(RepairLedger(*db_, backupDir_.path(), kRepairTime), DbError);
  EXPECT_EQ(zandaka(), before);
  // The header and eleven rows: the backup was complete before the first row was written, and a
  // failed repair does not remove it.
  EXPECT_EQ(fileLines(backupPath()).size(), 12);
}

TEST_F(LedgerRepair, RowsHeldByAnotherWorkstationMakeItGiveUpAfterTheLockWait) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  // The limit is a setting shared by the whole process. It is shortened to keep the test quick and
  // put back by the guard below, or later tests would give up after one second as well.
  const auto previousLimit = lockWaitLimitSetting();
  lockWaitLimitSetting() = 1s;
  auto restore = qScopeGuard([&] { lockWaitLimitSetting() = previousLimit; });
  auto otherDesk = scratch_->open();
  Transaction held(*otherDesk);
  // Sets the column to itself: no value changes, but the uncommitted update locks patient 5's
  // rows. Both of them need repair in this ledger, so the repair cannot avoid the lock.
  otherDesk->exec("UPDATE zandaka SET kurikoshi = kurikoshi WHERE patient_id = 5");
  try {
    RepairLedger(*db_, backupDir_.path(), kRepairTime);
    // ADD_FAILURE does not leave the test, so the rollback below still releases the rows.
    ADD_FAILURE() << "the repair went through";
  } catch (const DbError& error) {
    // A lock conflict has to be recognisable as such, since trying again later can succeed, unlike
    // after other database errors.
    EXPECT_TRUE(error.isLockConflict()) << error.description().toStdString();
  }
  otherDesk->rollback();
  EXPECT_EQ(zandaka(), before);
}

// A random ledger in step, broken at random (sums, balances, NULLs, rows
// taken away, bills and payments added behind the ledger's back): the check
// reports every month broken, and after the repair the balance rows are what
// the month-by-month walk over the bills and payments gives, from each
// patient's opening balance, with no break left.
TEST_F(LedgerRepair, RandomBreaksRepairedAsTheMonthByMonthWalk) {
  // A fixed seed makes each run break the same ledger, so a failure can be repeated.
  const unsigned seed = 20071215;
  std::printf("RandomBreaksRepairedAsTheMonthByMonthWalk seed: %u\n", seed);
  std::mt19937 rng(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  auto amount = [&]() {
    // One amount in eight is negative, one in eight is drawn in the smallest units and so has a
    // fraction of a yen, and the rest are whole yen from 0 to 90,000.
    switch (pick(0, 7)) {
      case 0: return Money::fromYen(-pick(1, 30000));
      case 1: return Money::fromUnits(pick(1, 999999));
      default: return Money::fromYen(pick(0, 90000));
    }
  };
  const QDate firstMonth(2005, 1, 1);
  const int months = 24;
  using Key = std::pair<int, QDate>;
  int nextSeikyu = 1, nextNyukin = 1;
  auto addBill = [&](int patient, const QDate& month, Money m) {
    addSeikyu(nextSeikyu++, patient, month.toString("yyyy/MM/dd"), m.toPlainText());
  };
  auto addPayment = [&](int patient, const QDate& month, Money m) {
    addNyukin(nextNyukin++, patient, month.toString("yyyy/MM/dd"), m.toPlainText());
  };

  // A ledger in step.
  std::map<Key, std::pair<Money, Money>> sums;  // billed, paid
  std::map<int, Money> opening;
  for (int patient = 1; patient <= 12; ++patient) {
    // About one patient in three starts with a balance from before the ledger, the others with
    // zero.
    opening[patient] = pick(0, 2) == 0 ? amount() : Money();
    for (int m = 0; m < months; ++m) {
      const QDate month = firstMonth.addMonths(m);
      // A quarter of the months stay without any row, so a balance has to carry across gaps.
      if (pick(0, 3) == 0) continue;
      // The lookup creates the entry even if no bill or payment follows, so such a month still
      // gets a balance row with zero sums.
      auto& [billed, paid] = sums[{patient, month}];
      for (int bills = pick(0, 3); bills > 0; --bills) {
        const Money bill = amount();
        addBill(patient, month, bill);
        billed += bill;
      }
      if (pick(0, 1) == 0) {
        paid = amount();
        addPayment(patient, month, paid);
      }
    }
    Money carry = opening[patient];
    for (auto& [key, s] : sums) {
      if (key.first != patient) continue;
      const Money balance = carry + s.first - s.second;
      addBalance(patient, key.second.toString("yyyy/MM/dd"), carry.toPlainText(),
                 s.first.toPlainText(), s.second.toPlainText(), balance.toPlainText());
      carry = balance;
    }
  }
  // The ledger must start in step. Otherwise a break reported later could come from building it
  // and not from the changes below.
  ASSERT_TRUE(FindLedgerBreaks(*db_).empty());

  // Breaks at random; each made one is a month the check must report.
  std::set<Key> broken;
  std::vector<Key> keys;
  for (const auto& [key, s] : sums) keys.push_back(key);
  const char* columns[] = {"zenzan", "seikyu", "nyukin", "kurikoshi"};
  for (int change = 0; change < 25; ++change) {
    // The same month can be drawn more than once, so what is there now is asked of the database
    // each time and not taken from sums.
    const Key key = keys[pick(0, static_cast<int>(keys.size()) - 1)];
    const QString where = QString(" WHERE patient_id=%1 AND claim_date='%2'")
                              .arg(key.first)
                              .arg(key.second.toString("yyyy/MM/dd"));
    const bool hasRow = !rows("SELECT 1 FROM zandaka" + where).isEmpty();
    // True when the patient has no balance row before this month. The zenzan of the earliest row
    // is the opening balance, which cannot be derived from bills and payments, and it is treated
    // apart below.
    const bool earliest = rows(QString("SELECT 1 FROM zandaka WHERE patient_id=%1 AND claim_date<'%2'")
                                   .arg(key.first)
                                   .arg(key.second.toString("yyyy/MM/dd")))
                              .isEmpty();
    switch (pick(0, 4)) {
      case 0:
      case 1: {  // a stored value off by a little, or NULL
        if (!hasRow) break;
        const int column = pick(0, 3);
        const bool toNull = pick(0, 3) == 0;
        exec(QString("UPDATE zandaka SET %1=%2").arg(columns[column], toNull ? "NULL" : QString(columns[column]) + "+7") + where);
        // Another value in the earliest zenzan is simply a different opening balance, which the
        // repair keeps, so the month is not demanded as broken. In other columns, in later months
        // and for NULL the change does count.
        if (column != 0 || !earliest || toNull) broken.insert(key);
        break;
      }
      case 2: {  // the balance row lost (a month with neither leaves no trace)
        // The earliest row is not deleted, because the opening balance would go with it.
        if (!hasRow || earliest) break;
        exec("DELETE FROM zandaka" + where);
        const bool billedOrPaid =
            !rows("SELECT 1 FROM seikyu" + where + " UNION SELECT 1 FROM nyukin" + where).isEmpty();
        // Without a bill or payment the month needs no balance row, so losing it is not an error
        // the check could report.
        if (billedOrPaid) broken.insert(key);
        break;
      }
      case 3:  // a bill stored, its balance row not updated
        addBill(key.first, key.second, Money::fromYen(pick(1, 5000)));
        broken.insert(key);
        break;
      default:  // a payment stored, its balance row not updated
        addPayment(key.first, key.second, Money::fromYen(pick(1, 5000)));
        broken.insert(key);
    }
  }
  std::set<Key> reported;
  // Only inclusion is tested. The check may report further months, for example one whose earliest
  // zenzan was moved above and deliberately left out of broken.
  for (const LedgerBreak& b : FindLedgerBreaks(*db_)) reported.insert({b.patientId, b.claimDate});
  for (const Key& key : broken)
    EXPECT_TRUE(reported.count(key)) << key.first << " " << key.second.toString(Qt::ISODate).toStdString();

  // The walk over what the repair must leave: every month with a balance
  // row, a bill or a payment, from the zenzan of the earliest balance row.
  const QList<QStringList> billsBefore = billsAndPayments();
  std::map<Key, std::pair<Money, Money>> months_;
  // The third part adds zeros for each balance row, so a month with neither bill nor payment still
  // gets into the walk.
  for (const QStringList& r : rows("SELECT patient_id, claim_date, CAST(SUM(kingaku) AS VARCHAR(32)), 0"
                                   " FROM seikyu GROUP BY 1, 2 UNION ALL"
                                   " SELECT patient_id, claim_date, 0, CAST(SUM(kingaku) AS VARCHAR(32))"
                                   " FROM nyukin GROUP BY 1, 2 UNION ALL"
                                   " SELECT patient_id, claim_date, 0, 0 FROM zandaka")) {
    auto& s = months_[{r[0].toInt(), QDate::fromString(r[1], "yyyy/MM/dd")}];
    s.first += *Money::fromPlainText(r[2].trimmed());
    s.second += *Money::fromPlainText(r[3].trimmed());
  }
  std::map<int, Money> openingNow;
  // Read again after the changes, since a first zenzan may have been moved or set to NULL. NULL
  // counts as zero.
  for (const QStringList& r : rows("SELECT z.patient_id, CAST(COALESCE(z.zenzan, 0) AS VARCHAR(32))"
                                   " FROM zandaka z WHERE z.claim_date ="
                                   " (SELECT MIN(e.claim_date) FROM zandaka e"
                                   "  WHERE e.patient_id = z.patient_id)"))
    openingNow[r[0].toInt()] = *Money::fromPlainText(r[1].trimmed());
  QList<QStringList> expected;
  // Patient ids start at 1, so 0 matches none and the first key loads its own opening balance.
  int patient = 0;
  Money carry;
  for (const auto& [key, s] : months_) {
    // A new patient starts from the opening balance. Without this the last balance of the patient
    // before would be carried over.
    if (key.first != patient) carry = openingNow[key.first];
    patient = key.first;
    const Money balance = carry + s.first - s.second;
    // Pads to four decimals, as the database writes them: "12.5" has its point at index 2, is
    // filled to 2 + 5 = 7 characters and becomes "12.5000".
    auto exact = [](Money m) {
      QString text = m.toPlainText();
      if (!text.contains('.')) return text + ".0000";
      return text.leftJustified(text.indexOf('.') + 5, '0');
    };
    expected << QStringList{QString::number(key.first), key.second.toString("yyyy/MM/dd"),
                            exact(carry), exact(s.first), exact(s.second), exact(balance)};
    carry = balance;
  }

  const LedgerRepairResult result = RepairLedger(*db_, backupDir_.path(), kRepairTime);
  // Unlike the fixed ledger, this one has only rows dated on the first of a month, so nothing may
  // be left over.
  EXPECT_TRUE(result.remaining.empty());
  EXPECT_EQ(zandaka(), expected);
  EXPECT_EQ(billsAndPayments(), billsBefore);
  // One line for each repaired row and one for the header.
  EXPECT_EQ(fileLines(result.backupPath).size(), result.repaired.rowCount() + 1);
}

// A cancel asked for before the work reaches its first patient: the check
// and the repair give up with WorkCancelled and the repair stores nothing,
// not even its backup; a check told to ignore the cancel finishes.  Without
// a cancel the progress ends at its total.
TEST_F(LedgerRepair, ACancelledCheckOrRepairStoresNothing) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  Progress cancelled;
  // Cancelled before the work starts, so the outcome does not depend on how fast the check runs.
  cancelled.requestCancel();
  EXPECT_THROW(FindLedgerBreaks(*db_, cancelled), WorkCancelled);
  EXPECT_THROW(PlanLedgerRepair(*db_, cancelled), WorkCancelled);
  EXPECT_THROW(RepairLedger(*db_, backupDir_.path(), cancelled, kRepairTime), WorkCancelled);
  EXPECT_EQ(zandaka(), before);
  // No file at all: the cancel has to take effect before the backup is written, or the folder
  // would hold one for a repair that never took place.
  EXPECT_EQ(QDir(backupDir_.path()).entryList(QDir::Files), QStringList());
  // The same cancelled progress is passed, and with Ignored the full list of breaks still comes
  // back.
  EXPECT_EQ(FindLedgerBreaks(*db_, cancelled, CheckCancel::Ignored), brokenLedgerBreaks());

  Progress watched;
  EXPECT_EQ(FindLedgerBreaks(*db_, watched), brokenLedgerBreaks());
  const Progress::Snapshot checked = watched.snapshot();
  // A total of zero would let the next comparison pass without any progress having been reported.
  EXPECT_GT(checked.total, 0);
  EXPECT_EQ(checked.done, checked.total);
}
