// The demo database's ledger, written through the import screen and the
// payment entry of the books: every patient's chain of balances holds, the balance rows
// agree with the billed and paid rows, some patients owe money, some have a
// credit, and the same
// claims and seed give the same ledger.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include "demo_ledger.h"
#include "scratch_database.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/debit_request/debit_settings.h"
#include "ledger/statements/office_info.h"

namespace {

const QDate kToday(2008, 3, 17);
constexpr quint32 kSeed = 20071201;

// The billing product's demo claims for a few patients, as the demo script
// makes them; like the demo database, without a disk flush per commit.
void fillClaims(const ScratchDatabase& scratch) {
  QProcess gfix;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ISC_USER", "SYSDBA");
  environment.insert("ISC_PASSWORD", LocalServerPassword());
  gfix.setProcessEnvironment(environment);
  gfix.start("gfix", {"-write", "async", scratch.connectName()});
  ASSERT_TRUE(gfix.waitForFinished(60000));
  ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();

  QProcess generator;
  generator.start("/usr/bin/python3", {HOSEIKYU_SOURCE_DIR "/tools/make_demo_db.py", "--patients",
                                       "25", "--today", kToday.toString("yyyy-MM-dd")});
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
  scratch.runSql(QString::fromUtf8(generator.readAllStandardOutput()));
}

int count(Db& db, const QString& sql) {
  QSqlQuery query = db.query(sql);
  const int value = query.next() ? query.value(0).toInt() : -1;
  CheckQuery(query);
  return value;
}

QStringList ledgerRows(Db& db) {
  QStringList rows;
  for (const char* sql :
       {"SELECT claim_date, patient_id, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
        " ORDER BY patient_id, claim_date",
        "SELECT nyukin_id, patient_id, claim_date, kingaku FROM nyukin ORDER BY nyukin_id",
        "SELECT seikyu_id, patient_id, claim_date, target_date, claim_type, provider_id, kingaku,"
        " remarks FROM seikyu ORDER BY seikyu_id"}) {
    QSqlQuery query = db.query(sql);
    while (query.next()) {
      QStringList values;
      for (int i = 0; i < query.record().count(); ++i) values << query.value(i).toString();
      rows << values.join('|');
    }
    CheckQuery(query);
  }
  return rows;
}

QStringList writeLedger(const ScratchDatabase& scratch) {
  fillClaims(scratch);
  scratch.useForProgram();
  const DemoLedgerTotals totals = WriteDemoLedger(kToday, 12, kSeed);
  EXPECT_GT(totals.importedRows, 0);
  EXPECT_GT(totals.payments, 0);
  return ledgerRows(*scratch.open());
}

}  // namespace

TEST(DemoLedger, EveryChainHoldsAndSomePatientsOweMoneyOrHaveCredit) {
  ScratchDatabase scratch;
  const QStringList rows = writeLedger(scratch);
  std::unique_ptr<Db> db = scratch.open();

  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM zandaka WHERE kurikoshi <> zenzan + seikyu - nyukin"), 0);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM zandaka z WHERE z.zenzan <> COALESCE((SELECT FIRST 1"
                       " p.kurikoshi FROM zandaka p WHERE p.patient_id = z.patient_id"
                       " AND p.claim_date < z.claim_date ORDER BY p.claim_date DESC), 0)"),
            0);
  for (const char* table : {"seikyu", "nyukin"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(count(*db, QString("SELECT COUNT(*) FROM zandaka z WHERE z.%1 <> COALESCE((SELECT"
                                 " SUM(kingaku) FROM %1 t WHERE t.patient_id = z.patient_id"
                                 " AND t.claim_date = z.claim_date), 0)")
                             .arg(table)),
              0);
  }
  EXPECT_EQ(count(*db, "SELECT COUNT(DISTINCT claim_date) FROM zandaka"), 12);
  EXPECT_EQ(count(*db, "SELECT MAX(claim_date) - DATE '2008-03-01' FROM zandaka"), 0);
  EXPECT_GT(count(*db, "SELECT COUNT(*) FROM zandaka WHERE claim_date = '2008/03/01'"
                       " AND kurikoshi > 0"),
            0);
  EXPECT_GT(count(*db, "SELECT COUNT(*) FROM zandaka WHERE kurikoshi < 0"), 0);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM seikyu s WHERE s.provider_id IS NOT NULL AND NOT"
                       " EXISTS (SELECT 1 FROM provider p WHERE p.provider_id = s.provider_id)"),
            0)
      << "every provider the bills name has a name to print";
  const OfficeInfo office = LoadOfficeInfo(*db);
  for (const QString& particular : {office.name, office.postalCode, office.address,
                                    office.telephone, office.registrationNumber, office.bankAccounts})
    EXPECT_FALSE(particular.isEmpty());
  EXPECT_TRUE(DebitSettingsProblem(ReadDebitSettings(*db)).isEmpty())
      << "the demo's debit request can be written";
  EXPECT_GT(count(*db, "SELECT COUNT(*) FROM HOSEIKYU_ACCOUNT WHERE STOPPED = 0"), 0);
  EXPECT_GT(count(*db, "SELECT COUNT(*) FROM HOSEIKYU_ACCOUNT WHERE STOPPED = 1"), 0);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM HOSEIKYU_PROVIDER_CLASS WHERE SERVICE_CLASS = 0"), 0)
      << "every provider has its class";

  ScratchDatabase again;
  EXPECT_EQ(writeLedger(again), rows) << "the same claims and seed give the same ledger";
}
