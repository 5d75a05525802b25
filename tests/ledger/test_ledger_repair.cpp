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
#include "ledger/ledger_repair.h"

using namespace std::chrono_literals;

namespace {

const QDateTime kRepairTime(QDate(2008, 1, 15), QTime(9, 30, 5));

QStringList fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (!bytes.startsWith("\xEF\xBB\xBF")) return {"(no byte-order mark)"};
  QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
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
    return rows("SELECT 's', seikyu_id, patient_id, claim_date, target_date, claim_type,"
                " provider_id, CAST(kingaku AS VARCHAR(32)), remarks FROM seikyu"
                " UNION ALL SELECT 'n', nyukin_id, patient_id, claim_date, nyukin_date, NULL,"
                " provider_id, CAST(kingaku AS VARCHAR(32)), remarks FROM nyukin ORDER BY 1, 2");
  }
  QList<QStringList> zandaka() {
    return rows("SELECT patient_id, claim_date, CAST(zenzan AS VARCHAR(32)),"
                " CAST(seikyu AS VARCHAR(32)), CAST(nyukin AS VARCHAR(32)),"
                " CAST(kurikoshi AS VARCHAR(32)) FROM zandaka ORDER BY patient_id, claim_date");
  }
  static QStringList row(int patient, const QString& month, const QString& zenzan,
                         const QString& seikyu, const QString& nyukin, const QString& kurikoshi) {
    auto exact = [](const QString& amount) {
      if (amount == "NULL") return amount;
      return amount.contains('.') ? amount : amount + ".0000";
    };
    return {QString::number(patient), month, exact(zenzan), exact(seikyu), exact(nyukin),
            exact(kurikoshi)};
  }
  QString backupPath() const {
    return QDir(backupDir_.path()).filePath(RepairBackupFileName(kRepairTime));
  }

  QTemporaryDir backupDir_;
};

TEST_F(LedgerRepair, RepairsEveryBreakWritesTheBackupFirstAndLeavesBillsAndPaymentsAlone) {
  fillBrokenLedger();
  const QList<QStringList> billsBefore = billsAndPayments();

  const LedgerRepairPlan preview = PlanLedgerRepair(*db_);
  EXPECT_EQ(preview.rowCount(), 11);
  EXPECT_EQ(preview.addedRowCount(), 2);
  EXPECT_EQ(preview.patientCount(), 7);

  const LedgerRepairResult result = RepairLedger(*db_, backupDir_.path(), kRepairTime);
  EXPECT_EQ(result.repaired, preview);
  EXPECT_EQ(result.backupPath, backupPath());
  EXPECT_TRUE(result.backupPath.endsWith("帳簿修復前_20080115_093005.csv"));
  std::vector<LedgerBreak> offDay;
  for (const LedgerBreak& b : brokenLedgerBreaks())
    if (b.rule == LedgerRule::NotFirstOfMonth) offDay.push_back(b);
  EXPECT_EQ(result.remaining, offDay);
  EXPECT_EQ(FindLedgerBreaks(*db_), offDay);

  EXPECT_EQ(billsAndPayments(), billsBefore);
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
  addSeikyu(1, 20, "2007/10/01", "100");
  addSeikyu(2, 20, "2007/11/01", "50");
  addBalance(20, "2007/11/01", "3000", "50", "0", "3050");  // opened with 3000
  RepairLedger(*db_, backupDir_.path(), kRepairTime);
  EXPECT_EQ(zandaka(), (QList<QStringList>{row(20, "2007/10/01", "3000", "100", "0", "3100"),
                                           row(20, "2007/11/01", "3100", "50", "0", "3150")}));
}

TEST_F(LedgerRepair, ABackupFolderThatCannotBeWrittenStopsTheRepair) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  const QString notAFolder = QDir(backupDir_.path()).filePath("file");
  {
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  for (const QString& folder : {notAFolder, QDir(backupDir_.path()).filePath("missing/folder")}) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_THROW(RepairLedger(*db_, folder, kRepairTime), RepairBackupError);
    EXPECT_EQ(zandaka(), before);
  }
}

TEST_F(LedgerRepair, ARowRefusedByATriggerChangesNothingAndTheBackupStays) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  exec("CREATE EXCEPTION repair_refused 'refused'");
  exec("CREATE TRIGGER refuse_patient_8 FOR zandaka BEFORE INSERT OR UPDATE AS BEGIN"
       " IF (NEW.patient_id = 8 AND NEW.claim_date = '2007/12/01') THEN EXCEPTION repair_refused;"
       " END");
  auto dropTrigger = qScopeGuard([&] {
    exec("DROP TRIGGER refuse_patient_8");
    exec("DROP EXCEPTION repair_refused");
  });
  EXPECT_THROW(RepairLedger(*db_, backupDir_.path(), kRepairTime), DbError);
  EXPECT_EQ(zandaka(), before);
  EXPECT_EQ(fileLines(backupPath()).size(), 12);
}

TEST_F(LedgerRepair, RowsHeldByAnotherWorkstationMakeItGiveUpAfterTheLockWait) {
  fillBrokenLedger();
  const QList<QStringList> before = zandaka();
  const auto previousLimit = lockWaitLimitSetting();
  lockWaitLimitSetting() = 1s;
  auto restore = qScopeGuard([&] { lockWaitLimitSetting() = previousLimit; });
  auto otherDesk = scratch_->open();
  Transaction held(*otherDesk);
  otherDesk->exec("UPDATE zandaka SET kurikoshi = kurikoshi WHERE patient_id = 5");
  try {
    RepairLedger(*db_, backupDir_.path(), kRepairTime);
    ADD_FAILURE() << "the repair went through";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.isLockConflict()) << error.description().toStdString();
  }
  otherDesk->rollback();
  EXPECT_EQ(zandaka(), before);
}
