// Writes from two workstations at once: a write that meets rows another
// connection holds gives up after the limit as a lock conflict, and a new id
// that another connection takes meanwhile is taken again once.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <chrono>

#include "scratch_database.h"
#include "scripted_platform.h"
#include "db/database.h"
#include "db/settings.h"

namespace {

using namespace std::chrono_literals;

// Generous: the machine may be busy, but a wait without the limit lasts as
// long as the other side holds its rows, far beyond this.
constexpr auto kMargin = 4s;

class WriteConflicts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scratch_ = new ScratchDatabase(); }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  void SetUp() override {
    scratch_->useForProgram();
    lockWaitLimitSetting() = 1s;
    startAfresh();
  }

  // Both workstations connect anew to the same few rows.
  void startAfresh() {
    other_.reset();
    db_ = scratch_->open();
    other_ = scratch_->open();
    db_->exec("DELETE FROM nyukin");
    db_->exec("DELETE FROM zandaka");
    db_->exec("INSERT INTO zandaka (claim_date,patient_id,kurikoshi) VALUES ('2007/12/01',1,100)");
    db_->exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,kingaku) VALUES (3,9,'2007/12/01',5)");
  }

  void TearDown() override {
    other_.reset();
    db_.reset();
    lockWaitLimitSetting() = 5s;
  }

  QString value(const QString& sql) {
    QSqlQuery q = db_->query(sql);
    const QString text = q.next() ? q.value(0).toString() : "none";
    CheckQuery(q);
    return text;
  }

  static inline ScratchDatabase* scratch_ = nullptr;
  ScriptedPlatform platform_;
  std::unique_ptr<Db> db_;     // this workstation
  std::unique_ptr<Db> other_;  // the other one
};

// This workstation's payment: the month's row with the next id.
void insertPayment(Db& db) {
  const std::int32_t id = NextId(db, "nyukin", "nyukin_id");
  db.exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,kingaku) VALUES (" +
          QString::number(id) + ",1,'2007/12/01',700)");
}

void updateBalance(Db& db) {
  db.exec("UPDATE zandaka SET kurikoshi=700 WHERE patient_id=1 AND claim_date='2007/12/01'");
}

void updateBalanceBound(Db& db) {
  QSqlQuery update(db.connection());
  update.prepare("UPDATE zandaka SET kurikoshi=? WHERE patient_id=1");
  update.addBindValue(700);
  db.exec(update);
}

TEST_F(WriteConflicts, AWriteMeetingUncommittedRowsGivesUpAtTheLimitAndSucceedsAfterTheirCommit) {
  struct Case {
    const char* what;
    QString held;   // run on the other connection, left open
    void (*write)(Db&);
    QString stored;  // what this write leaves, read back
    bool thenCommitted;  // how the other connection ends: commit or rollback
  };
  const Case cases[] = {
      {"a payment row with the same next id",
       "INSERT INTO nyukin (nyukin_id,patient_id,claim_date,kingaku) VALUES (4,2,'2007/12/01',1)",
       insertPayment, "SELECT kingaku FROM nyukin WHERE patient_id=1", true},
      {"the balance row updated",
       "UPDATE zandaka SET kurikoshi=200 WHERE patient_id=1", updateBalance,
       "SELECT kurikoshi FROM zandaka WHERE patient_id=1", true},
      {"the balance row deleted", "DELETE FROM zandaka WHERE patient_id=1", updateBalance,
       "SELECT kurikoshi FROM zandaka WHERE patient_id=1", false},
      {"the balance row updated, this write with bound values",
       "UPDATE zandaka SET kurikoshi=200 WHERE patient_id=1", updateBalanceBound,
       "SELECT kurikoshi FROM zandaka WHERE patient_id=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    auto held = std::make_unique<Transaction>(*other_);
    other_->exec(c.held);
    const QString before = value(c.stored);

    QElapsedTimer timer;
    timer.start();
    try {
      RunWrite(c.write);
      ADD_FAILURE() << "the write did not give up";
    } catch (const DbError& error) {
      EXPECT_TRUE(error.isLockConflict()) << error.number() << " " << error.what();
      EXPECT_EQ(FailureReason(error),
                "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。");
    }
    EXPECT_GE(timer.elapsed(), 1000) << "it gave up before the limit";
    EXPECT_LT(timer.elapsed(), std::chrono::milliseconds(1s + kMargin).count());
    EXPECT_EQ(value(c.stored), before) << "nothing of the write is kept";

    // The other workstation ends its transaction; the same write now goes
    // through.
    if (c.thenCommitted) held->commit();
    held.reset();
    RunWrite(c.write);
    EXPECT_EQ(value(c.stored), "700");
  }
}

// The other workstation stores the id this write has just taken: the write
// starts again in a new transaction with the next id, and nobody is told.
TEST_F(WriteConflicts, ANewIdStoredElsewhereMeanwhileIsTakenAgainOnce) {
  int attempts = 0;
  RunWrite([&](Db& db) {
    ++attempts;
    const std::int32_t id = NextId(db, "nyukin", "nyukin_id");
    if (attempts == 1)
      other_->exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,kingaku) VALUES (" +
                   QString::number(id) + ",2,'2007/12/01',1)");
    db.exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,kingaku) VALUES (" +
            QString::number(id) + ",1,'2007/12/01',700)");
    db.exec("UPDATE zandaka SET kurikoshi=kurikoshi+1 WHERE patient_id=1");
  });
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(value("SELECT nyukin_id FROM nyukin WHERE patient_id=2"), "4");
  EXPECT_EQ(value("SELECT nyukin_id FROM nyukin WHERE patient_id=1"), "5");
  EXPECT_EQ(value("SELECT kurikoshi FROM zandaka WHERE patient_id=1"), "101")
      << "the first attempt left nothing behind";
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// Only a key violation earns the second attempt, and only one; every failure
// reaches the caller with its kind, and nothing of the write is kept.
TEST_F(WriteConflicts, OtherFailuresAndASecondKeyViolationReachTheCaller) {
  struct Case {
    const char* what;
    std::function<void(Db& db, Db& other)> write;
    DbFailure kind;
    int attempts;
  };
  const Case cases[] = {
      {"an id that stays taken",
       [](Db& db, Db&) {
         db.exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date) VALUES (3,1,'2007/12/01')");
       },
       DbFailure::KeyViolation, 2},
      {"a row changed and committed elsewhere since the write began",
       [](Db& db, Db& other) {
         other.exec("UPDATE zandaka SET kurikoshi=300 WHERE patient_id=1");
         updateBalance(db);
       },
       DbFailure::LockConflict, 1},
      {"a table that is not there",
       [](Db& db, Db&) { db.exec("UPDATE no_such_table SET x=1"); }, DbFailure::Other, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    int attempts = 0;
    try {
      RunWrite([&](Db& db) {
        ++attempts;
        db.exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date) VALUES (20,1,'2007/12/01')");
        c.write(db, *other_);
      });
      ADD_FAILURE() << "the write succeeded";
    } catch (const DbError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.number() << " " << error.what();
      if (c.kind != DbFailure::LockConflict) EXPECT_EQ(FailureReason(error), error.description());
    }
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(value("SELECT COUNT(*) FROM nyukin WHERE nyukin_id=20"), "0");
  }
}

// A connection the caller opened keeps its own limit after the write.
TEST_F(WriteConflicts, AWriteOnTheCallersConnectionLeavesItsLimitAsItWas) {
  ASSERT_EQ(db_->lockWaitLimit(), 0ms);
  RunWrite(*db_, updateBalance);
  EXPECT_EQ(db_->lockWaitLimit(), 0ms);
  EXPECT_EQ(value("SELECT kurikoshi FROM zandaka WHERE patient_id=1"), "700");
}

}  // namespace
