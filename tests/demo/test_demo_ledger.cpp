// The demo database's ledger, written through the import screen and the
// payment entry of the books: every patient's chain of balances holds, the balance rows
// agree with the billed and paid rows, some patients owe money, some have a
// credit, and the same
// claims and seed give the same ledger.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "core/billing_month.h"
#include "demo_ledger.h"
#include "demo_transfers.h"
#include "ledger/transfers/transfer_match.h"
#include "document/yearly_receipt_page.h"
#include "ledger/debit_import/debit_preview.h"
#include "ledger/yearly_receipts/yearly_receipt.h"
#include "pdf_reader.h"
#include "scratch_database.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/debit_request/debit_settings.h"
#include "ledger/statements/office_info.h"

namespace {

// Fixed, so that the claims, the ledger and the expected dates do not move with the clock. Twelve
// months ending in March 2008 begin in April 2007.
const QDate kToday(2008, 3, 17);
constexpr quint32 kSeed = 20071201;

// The billing product's demo claims for a few patients, as the demo script
// makes them; like the demo database, without a disk flush per commit.
void fillClaims(const ScratchDatabase& scratch) {
  QProcess gfix;
  // setProcessEnvironment replaces the whole environment, so the copy starts from the system's own
  // and PATH and the rest are kept.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ISC_USER", "SYSDBA");
  environment.insert("ISC_PASSWORD", LocalServerPassword());
  gfix.setProcessEnvironment(environment);
  gfix.start("gfix", {"-write", "async", scratch.connectName()});
  ASSERT_TRUE(gfix.waitForFinished(60000));
  ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();

  QProcess generator;
  // The generator is given the same day as the ledger, so its claims fit the months that
  // WriteDemoLedger fills.
  generator.start("/usr/bin/python3", {HOSEIKYU_SOURCE_DIR "/tools/make_demo_db.py", "--patients",
                                       "25", "--today", kToday.toString("yyyy-MM-dd")});
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
  // The generator prints SQL on its standard output, and that text is run as it is in the scratch
  // database.
  scratch.runSql(QString::fromUtf8(generator.readAllStandardOutput()));
}

// Gives -1 when there is no row, which fails both the "equals 0" and the "greater than 0" checks.
// A NULL reads as 0.
int count(Db& db, const QString& sql) {
  QSqlQuery query = db.query(sql);
  const int value = query.next() ? query.value(0).toInt() : -1;
  CheckQuery(query);
  return value;
}

// Dates become ISO text such as 2007-05-01, so callers can compare them as strings and parse them
// back.
QList<QStringList> rowsOf(Db& db, const QString& sql) {
  QList<QStringList> rows;
  QSqlQuery query = db.query(sql);
  while (query.next()) {
    QStringList values;
    for (int i = 0; i < query.record().count(); ++i) {
      const QVariant value = query.value(i);
      values << (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                    : value.toString());
    }
    rows << values;
  }
  // next() returns false at the end of the rows and also on an error, so only this check tells a
  // short result from a failed one.
  CheckQuery(query);
  return rows;
}

// Flattens the three ledger tables into one list of joined rows. Each query has a fixed order, so
// two lists can be compared directly; the ids are part of the rows, so they have to repeat too.
QStringList ledgerRows(Db& db) {
  QStringList rows;
  for (const char* sql :
       {"SELECT claim_date, patient_id, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
        " ORDER BY patient_id, claim_date",
        "SELECT nyukin_id, patient_id, claim_date, nyukin_date, kingaku, remarks FROM nyukin"
        " ORDER BY nyukin_id",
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

// The order matters: the ledger is made from the claims, and WriteDemoLedger is handed no
// database, so useForProgram must name this one before it runs.
QStringList writeLedger(const ScratchDatabase& scratch) {
  fillClaims(scratch);
  scratch.useForProgram();
  const DemoLedgerTotals totals = WriteDemoLedger(kToday, 12, kSeed);
  EXPECT_GT(totals.importedRows, 0);
  EXPECT_GT(totals.payments, 0);
  return ledgerRows(*scratch.open());
}

// A year of the demo's payments as the yearly receipts print them: days all
// over the year, not the one day the demo was made.
void expectAYearOfRealDates(Db& db) {
  const YearlyReceiptRun run = ReadYearlyReceipts(db, {.year = 2007, .issueDate = kToday});
  ASSERT_FALSE(run.receipts.isEmpty());
  QTemporaryDir dir;
  const QString target = dir.filePath("yearly.pdf");
  ASSERT_TRUE(document::WritePdf(target, "t",
                                 YearlyReceiptsDocument(run.receipts, LoadOfficeInfo(db), kToday))
                  .ok());
  // The form feed keeps the end of one page and the start of the next from running together into a
  // false date.
  const QString text = pdf_reader::PageTexts(target).join('\f');
  // Heisei 19 is 2007, so the issue date in 2008 does not match. In 平成19年4月25日 the first group is
  // the month, 4, and the whole match is the day counted below.
  static const QRegularExpression paidOn("平成19年([0-9]+)月([0-9]+)日");
  QSet<QString> days;
  QSet<QString> months;
  for (const QRegularExpressionMatch& m : paidOn.globalMatch(text)) {
    days.insert(m.captured(0));
    months.insert(m.captured(1));
  }
  EXPECT_GE(months.size(), 9) << text.toStdString();  // April to December
  // One debit day a month could give only about a dozen days, so 30 needs payments on other days
  // as well.
  EXPECT_GE(days.size(), 30) << text.toStdString();
}

}  // namespace

TEST(DemoLedger, EveryChainHoldsAndSomePatientsOweMoneyOrHaveCredit) {
  ScratchDatabase scratch;
  // Kept until the end of the test, where a second ledger is compared with it.
  const QStringList rows = writeLedger(scratch);
  std::unique_ptr<Db> db = scratch.open();

  // A row with 1000 brought forward, 3000 billed and 2500 paid must carry 1500 over.
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM zandaka WHERE kurikoshi <> zenzan + seikyu - nyukin"), 0);
  // Compares with the patient's latest earlier row, which need not be the month before: with rows
  // for April and June only, June must open with April's closing balance. A first row must open
  // with 0.
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM zandaka z WHERE z.zenzan <> COALESCE((SELECT FIRST 1"
                       " p.kurikoshi FROM zandaka p WHERE p.patient_id = z.patient_id"
                       " AND p.claim_date < z.claim_date ORDER BY p.claim_date DESC), 0)"),
            0);
  // The balance table's columns bear the names of the tables they sum, so one name fills both
  // places in the query. Without COALESCE a month with no rows would compare with NULL and a wrong
  // balance would go uncounted.
  for (const char* table : {"seikyu", "nyukin"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(count(*db, QString("SELECT COUNT(*) FROM zandaka z WHERE z.%1 <> COALESCE((SELECT"
                                 " SUM(kingaku) FROM %1 t WHERE t.patient_id = z.patient_id"
                                 " AND t.claim_date = z.claim_date), 0)")
                             .arg(table)),
              0);
  }
  EXPECT_EQ(count(*db, "SELECT COUNT(DISTINCT claim_date) FROM zandaka"), 12);
  // Subtracting dates gives days, so 0 means that the last month is March 2008, the month of
  // kToday.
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

  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM nyukin WHERE nyukin_date > DATE '2008-03-17'"), 0)
      << "no payment is dated after today";
  // Debits come on the month's debit day, the others on days of their own.
  const DebitSettings debit = ReadDebitSettings(*db);
  // Counted so that the loop cannot pass by finding no debits at all.
  int debits = 0;
  for (const QStringList& payment :
       rowsOf(*db, "SELECT claim_date, nyukin_date FROM nyukin WHERE remarks = '口座振替'")) {
    ++debits;
    // The expected day is worked out from the payment's claim month and the stored debit settings,
    // not written here as a fixed date.
    EXPECT_EQ(payment[1], DebitDateOfMonth(QDate::fromString(payment[0], Qt::ISODate), debit)
                              .toString(Qt::ISODate));
  }
  EXPECT_GT(debits, 0);
  EXPECT_GT(count(*db, "SELECT COUNT(DISTINCT nyukin_date) FROM nyukin WHERE remarks = ''"), 40);
  expectAYearOfRealDates(*db);

  ScratchDatabase again;
  // Compares content and order across two separate databases, so anything random outside the seed
  // would show here.
  EXPECT_EQ(writeLedger(again), rows) << "the same claims and seed give the same ledger";
}

TEST(DemoLedger, TheMonthsTransferFileGivesProposalsToStoreAndOneToAssign) {
  ScratchDatabase scratch;
  writeLedger(scratch);
  std::unique_ptr<Db> db = scratch.open();
  const QDate month(2008, 3, 1);
  // The transfer file is built from the ledger just written and then read back by the program's
  // own reader, so both sides are tested together.
  const TransferFile file = ReadTransferFile(DemoTransferFile(*db, month, kToday));
  EXPECT_EQ(file.from, month);
  // The file ends at today, the 17th, and not at the end of the month.
  EXPECT_EQ(file.to, kToday);
  const QList<TransferProposal> proposals =
      ProposeTransfers(file.transfers, TransferLedger::Read(*db, month, file.account, file.from, file.to));
  // Only the kinds of proposal matter here, so a set is enough and their number is left open.
  QSet<TransferAction> actions;
  for (const TransferProposal& p : proposals) actions.insert(p.action);
  EXPECT_TRUE(actions.contains(TransferAction::NoPatient)) << "a family member's name";
  // Either result will do, since a transfer's payment may already stand in the ledger.
  EXPECT_TRUE(actions.contains(TransferAction::Import) || actions.contains(TransferAction::AlreadyPaid));
}
