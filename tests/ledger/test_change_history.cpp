// The change history and closed months on the real server: every writer of
// billed and paid rows leaves entries naming its operation, the writer's OS
// user and machine, and the row before and after; a rolled-back change
// leaves none; the history takes no update or delete; a closed month refuses
// every writer, plain SQL from another connection included, with the
// program's message; months close in order and reopen one at a time with a
// reason; the repair leaves closed months alone.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>
#include <QTemporaryDir>
#include <functional>

#include "core/progress.h"
#include "ledger/billing_detail/billing_detail.h"
#include "ledger/billing_import/billed_amount_import.h"
#include "ledger/check/ledger_check.h"
#include "ledger/check/ledger_repair.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/debit_import/debit_preview.h"
#include "ledger/debit_import/debit_store.h"
#include "ledger/history/change_history.h"
#include "ledger/payments/month_payment.h"
#include "ledger/schema/program_tables.h"
#include "ledger_fixture.h"

namespace {

const QDate kNovember(2007, 11, 1);
const QDate kDecember(2007, 12, 1);
const QDate kToday(2007, 12, 20);

}  // namespace

class ChangeHistoryTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    addPatient({.id = 1});
    addBalance(1, "2007/11/01", "0", "5000", "0", "5000");
    addSeikyu(10, 1, "2007/11/01", "5000");
    lastSeen_ = lastChangeId();
  }

  std::int64_t lastChangeId() {
    const QList<QStringList> last = rows("SELECT COALESCE(MAX(CHANGE_ID), 0) FROM HOSEIKYU_CHANGE_LOG");
    return last.value(0).value(0).toLongLong();
  }

  // The entries written since the last call.
  QList<ChangeEntry> newEntries() {
    QList<ChangeEntry> added;
    for (const ChangeEntry& e : ReadChanges(*db_, {}))
      if (e.id > lastSeen_) added << e;
    lastSeen_ = lastChangeId();
    return added;
  }

  void importDecember(Money care) {
    // October's service: no earlier billing month billed it, so no offset row.
    const ImportRowValues row{1, "P1", QDate(2007, 10, 1), care, Money()};
    Progress progress;
    ImportBilledAmounts(*db_, kDecember, {row}, progress);
  }

  void importDebit(const QDate& month, const QString& fileName) {
    DebitRecord record;
    record.recordNumber = 2;
    record.amount = Money::fromYen(2000);
    record.customerNumber = "00000000000000000001";
    record.resultCode = '0';
    DebitImportPlan plan;
    plan.billingMonth = month;
    plan.debitDate = month.addDays(26);
    plan.records = {record};
    plan.fileName = fileName;
    const QList<DebitPreviewRow> preview = BuildDebitPreview(
        plan.records, DebitLedgerSnapshot::Read(*db_, month, plan.debitDate, plan.rule));
    plan.ticked = {{0, preview[0].action, 1, false}};
    Progress progress;
    ImportDebitPayments(*db_, plan, progress);
  }

  void editDetail(const QDate& month, std::int32_t seikyuId) {
    SaveBillingDetail(1, month,
                      {{.kind = BillingDetailChange::Edited, .id = seikyuId,
                        .amount = Money::fromYen(4500), .item = "訂正"}});
  }

  void otherDeskSql(const QString& sql) {
    auto other = scratch_->open();
    other->exec(sql);
  }

  std::int64_t lastSeen_ = 0;
};

TEST_F(ChangeHistoryTest, EveryWriterLeavesEntriesNamingItsOperationAndTheRows) {
  const struct {
    const char* writer;
    std::function<void()> run;
    QString operation;
    QString detail;
    QString table;
    QString kinds;  // the entries' kinds in order
  } writers[] = {
      {"typed payment", [] { EnterTypedPayment(1, kNovember, Money::fromYen(3000), QDate(2007, 11, 16)); },
       "入金入力", "", "NYUKIN", "I"},
      {"typed payment again", [] { EnterTypedPayment(1, kNovember, Money::fromYen(2500), QDate(2007, 11, 18)); },
       "入金入力", "", "NYUKIN", "DI"},
      {"billing import", [this] { importDecember(Money::fromYen(7000)); }, "請求取込", "平成19年12月",
       "SEIKYU", "I"},
      {"detail editor", [this] { editDetail(kNovember, 10); }, "明細編集", "", "SEIKYU", "U"},
      {"debit result import", [this] { importDebit(kDecember, "RESULT1227.txt"); }, "口座振替結果取込",
       "RESULT1227.txt", "NYUKIN", "I"},
      {"plain SQL from another connection",
       [this] { otherDeskSql("UPDATE seikyu SET kingaku = 4000 WHERE seikyu_id = 10"); }, "その他", "",
       "SEIKYU", "U"},
  };
  QMap<QString, QList<ChangeEntry>> written;
  for (const auto& w : writers) {
    SCOPED_TRACE(w.writer);
    w.run();
    const QList<ChangeEntry> entries = newEntries();
    written[w.writer] = entries;
    QString kinds;
    for (const ChangeEntry& e : entries) {
      kinds += e.kind;
      EXPECT_EQ(e.operation, w.operation);
      EXPECT_EQ(e.detail, w.detail);
      EXPECT_EQ(e.table, w.table);
      EXPECT_EQ(e.patientId, 1);
      EXPECT_FALSE(e.osUser.isEmpty());
      EXPECT_EQ(e.machine, QSysInfo::machineHostName());
      EXPECT_TRUE(e.changedAt.isValid());
    }
    EXPECT_EQ(kinds, w.kinds);
  }
  // The rows before and after, as the first typed payment's replacement left
  // them: the old payment deleted, the new one added.
  ASSERT_EQ(written["typed payment again"].size(), 2);
  const ChangeEntry deleted = written["typed payment again"][0];
  ASSERT_TRUE(deleted.before);
  EXPECT_FALSE(deleted.after);
  EXPECT_EQ(deleted.before->amount, Money::fromYen(3000));
  EXPECT_EQ(deleted.before->day, QDate(2007, 11, 16));
  EXPECT_EQ(DescribeChange(deleted), "入金削除 3,000円（平成19年11月16日）");
  ASSERT_EQ(written["plain SQL from another connection"].size(), 1);
  const ChangeEntry edited = written["plain SQL from another connection"][0];
  EXPECT_EQ(DescribeChange(edited),
            "請求変更 4,500円（平成19年11月分） 訂正 → 4,000円（平成19年11月分） 訂正");
}

TEST_F(ChangeHistoryTest, ARolledBackChangeLeavesNoEntryAndTheHistoryTakesNoChange) {
  {
    Transaction transaction(*db_);
    exec("UPDATE seikyu SET kingaku = 1 WHERE seikyu_id = 10");
  }
  exec("UPDATE seikyu SET kingaku = kingaku WHERE seikyu_id = 10");  // changes nothing
  EXPECT_TRUE(newEntries().isEmpty());

  exec("UPDATE seikyu SET kingaku = 1 WHERE seikyu_id = 10");
  ASSERT_EQ(newEntries().size(), 1);
  for (const char* sql : {"UPDATE HOSEIKYU_CHANGE_LOG SET OPERATION = 'x'",
                          "DELETE FROM HOSEIKYU_CHANGE_LOG",
                          "DELETE FROM HOSEIKYU_LEDGER_CLOSE"}) {
    SCOPED_TRACE(sql);
    try {
      otherDeskSql(sql);
      if (QString(sql).contains("LEDGER_CLOSE") && rows("SELECT 1 FROM HOSEIKYU_LEDGER_CLOSE").isEmpty())
        continue;  // no close row yet: nothing to delete
      ADD_FAILURE() << "the statement went through";
    } catch (const DbError& error) {
      EXPECT_TRUE(error.description().contains("HOSEIKYU_HISTORY_KEPT")) << error.what();
    }
  }
  EXPECT_EQ(ReadChanges(*db_, {}).last().operation, "その他");
}

TEST_F(ChangeHistoryTest, AClosedMonthRefusesEveryWriterWithTheProgramsMessage) {
  EnterTypedPayment(1, kNovember, Money::fromYen(1000), QDate(2007, 11, 16));
  EXPECT_EQ(CloseMonths(*db_, kNovember, kToday), "平成19年11月まで締めました。");
  const QString novemberRows =
      "SELECT 'S', kingaku FROM seikyu WHERE claim_date < '2007/12/01' UNION ALL"
      " SELECT 'N', kingaku FROM nyukin UNION ALL"
      " SELECT 'Z', kurikoshi FROM zandaka WHERE claim_date < '2007/12/01' ORDER BY 1, 2";
  const QList<QStringList> before = rows(novemberRows);
  newEntries();
  const QString message = "平成19年11月は締め済みです。変更するには締めを解除してください。";
  const struct {
    const char* writer;
    std::function<void()> run;
  } writers[] = {
      {"typed payment", [] { EnterTypedPayment(1, kNovember, Money::fromYen(3000), kToday); }},
      {"detail editor", [this] { editDetail(kNovember, 10); }},
      {"debit result import", [this] { importDebit(kNovember, "R.txt"); }},
      {"billing import", [this] { importDecember(Money::fromYen(7000)); } /* December is open */},
      {"SQL on seikyu", [this] { otherDeskSql("UPDATE seikyu SET kingaku = 1"); }},
      {"SQL moving a bill into the month",
       [this] { otherDeskSql("UPDATE seikyu SET claim_date = '2007/11/01' WHERE claim_date > '2007/11/30'"); }},
      {"SQL on nyukin", [this] { otherDeskSql("DELETE FROM nyukin"); }},
      {"SQL on zandaka", [this] { otherDeskSql("UPDATE zandaka SET zenzan = 1"); }},
      {"SQL adding a balance row", [this] {
         otherDeskSql("INSERT INTO zandaka VALUES ('2007/11/01', 2, 0, 0, 0, 0)");
       }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.writer);
    const bool open = QString(w.writer) == "billing import";
    try {
      w.run();
      EXPECT_TRUE(open) << "a closed month took the write";
    } catch (const DbError& error) {
      EXPECT_FALSE(open) << error.what();
      EXPECT_TRUE(error.isClosedMonth());
      EXPECT_EQ(error.message(), message);
    }
  }
  EXPECT_EQ(rows(novemberRows), before);
  // The open month's import was recorded; nothing refused was.
  for (const ChangeEntry& e : newEntries()) EXPECT_EQ(e.billingMonth, kDecember);
  // Refused before it starts: the import of a closed month.
  try {
    Progress progress;
    ImportBilledAmounts(*db_, kNovember, {{1, "P1", QDate(2007, 10, 1), Money::fromYen(1), Money()}},
                        progress);
    ADD_FAILURE() << "the import went on";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), message);
  }
}

TEST_F(ChangeHistoryTest, MonthsCloseInOrderAndReopenOneAtATimeWithAReason) {
  EXPECT_EQ(ClosedThrough(*db_), std::nullopt);
  EXPECT_THROW(CloseMonths(*db_, QDate(2008, 1, 1), kToday), InputError);  // not yet come
  CloseMonths(*db_, QDate(2007, 10, 1), kToday);
  CloseMonths(*db_, kNovember, kToday);
  EXPECT_EQ(ClosedThrough(*db_), kNovember);
  EXPECT_TRUE(IsMonthClosed(*db_, QDate(2006, 4, 15)));  // every earlier month
  EXPECT_FALSE(IsMonthClosed(*db_, kDecember));
  EXPECT_THROW(CloseMonths(*db_, QDate(2007, 10, 1), kToday), InputError);  // closed already
  EXPECT_THROW(ReopenMonth(*db_, QDate(2007, 10, 1), "訂正のため"), InputError);  // not the latest
  EXPECT_THROW(ReopenMonth(*db_, kNovember, "  "), InputError);                  // no reason
  EXPECT_EQ(ReopenMonth(*db_, kNovember, "過誤の訂正のため"), "平成19年11月の締めを解除しました。");
  EXPECT_EQ(ClosedThrough(*db_), QDate(2007, 10, 1));

  QStringList told;
  for (const ChangeEntry& e : ReadChanges(*db_, {}))
    if (e.kind == 'C' || e.kind == 'R') told << e.operation + " " + DescribeChange(e);
  EXPECT_EQ(told.mid(told.size() - 3),
            (QStringList{"締め 平成19年10月まで締め", "締め 平成19年11月まで締め",
                         "締め解除 平成19年11月の締めを解除（理由: 過誤の訂正のため）"}));
}

TEST_F(ChangeHistoryTest, TheRepairLeavesClosedMonthsAndRecordsOneEntry) {
  addBalance(1, "2007/12/01", "0", "0", "0", "0");                      // zenzan should be 5000
  exec("UPDATE zandaka SET seikyu = 1 WHERE claim_date = '2007/11/01'");  // should be 5000
  CloseMonths(*db_, kNovember, kToday);
  newEntries();
  QTemporaryDir folder;
  const LedgerRepairResult result = RepairLedger(*db_, folder.path());
  // November stays as it is; December follows on from it as stored.
  EXPECT_EQ(rows("SELECT claim_date, zenzan, seikyu, kurikoshi FROM zandaka ORDER BY claim_date"),
            (QList<QStringList>{{"2007/11/01", "0", "1", "5000"}, {"2007/12/01", "5000", "0", "5000"}}));
  ASSERT_FALSE(result.remaining.empty());
  for (const LedgerBreak& found : result.remaining) EXPECT_EQ(found.claimDate, kNovember);
  const QList<ChangeEntry> entries = newEntries();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].operation, "修復");
  EXPECT_EQ(entries[0].detail, QFileInfo(result.backupPath).fileName());
  EXPECT_TRUE(entries[0].note.contains(result.backupPath));
  EXPECT_TRUE(entries[0].note.contains("変更 利用者ID 1 平成19年12月")) << entries[0].note.toStdString();
}

// A database whose ledger was kept by the version before the history: the
// start-up step adds the history's tables, procedures and triggers, every
// row stays as it was, and the rows get no entry until they change.
TEST(ChangeHistoryUpgrade, AnEarlierDatabaseGainsTheHistoryAndKeepsEveryRow) {
  ScratchDatabase scratch(ScratchDatabase::Tables::ProductOnly);
  QFile tables(HOSEIKYU_SOURCE_DIR "/sql/hoseikyu.sql");
  ASSERT_TRUE(tables.open(QIODevice::ReadOnly));
  scratch.runSql(QString::fromUtf8(tables.readAll()));
  scratch.runSql(R"(
    SET TERM ^;
    EXECUTE BLOCK AS
    DECLARE i INTEGER = 0;
    BEGIN
      WHILE (i < 200) DO
      BEGIN
        INSERT INTO SEIKYU VALUES (:i, :i, '2026/11/01', '2026/10/01', 1, 'P1', 5000, '');
        INSERT INTO NYUKIN VALUES (:i, :i, '2026/11/01', '2026/11/20', NULL, 4000, '');
        INSERT INTO ZANDAKA VALUES ('2026/11/01', :i, 0, 5000, 4000, 1000);
        i = i + 1;
      END
    END^
    SET TERM ;^
    COMMIT;
  )");
  auto db = scratch.open();
  AddMissingProgramTables(*db);
  AddMissingProgramTables(*db);  // a second start finds everything there
  auto count = [&](const QString& table) {
    QSqlQuery q = db->query("SELECT COUNT(*) FROM " + table);
    q.next();
    return q.value(0).toInt();
  };
  for (const char* table : {"SEIKYU", "NYUKIN", "ZANDAKA"}) EXPECT_EQ(count(table), 200) << table;
  EXPECT_EQ(count("HOSEIKYU_CHANGE_LOG"), 0);
  EXPECT_EQ(EnterTypedPayment(*db, 7, QDate(2026, 11, 1), Money::fromYen(5000), QDate(2026, 11, 25))
                .carriedForward,
            Money());
  EXPECT_EQ(count("HOSEIKYU_CHANGE_LOG"), 2);  // the old payment deleted, the new one added
  EXPECT_EQ(count("NYUKIN"), 200);
}
