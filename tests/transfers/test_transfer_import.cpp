// Matching and storing transfers on the real server: the table of matches
// (exact kana, small kana, voiced marks, a company abbreviation, a family
// member remembered, a name that fits two patients, an amount that equals
// two months, a payment larger than owed), the ticked transfers stored as
// the month's payments with their balance rows carried on, the same
// transfers again from a later file or a CSV never stored twice, a month
// holding a typed payment added to or replaced, closed months refused.

#include <gtest/gtest.h>

#include "core/progress.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/transfers/transfer_csv.h"
#include "ledger/transfers/transfer_file.h"
#include "ledger/transfers/transfer_match.h"
#include "ledger/transfers/transfer_store.h"
#include "ledger_fixture.h"
#include "transfer_file.h"

using namespace transfer_file;

namespace {

// The ledger is read, matched and stored for this month in each test. Its bills are dated
// 2026/12/01, and the file dates written 0812xx fall inside it.
const QDate kMonth(2026, 12, 1);

// One row of the matching table: the payer and amount go into the file, and the other three fields
// are compared with the proposal at the same position.
struct Expected {
  const char* payer;
  qint64 amount;
  const char* code;  // "" when nobody is proposed
  const char* reason;
  TransferAction action;
};

// Lines 2 to 11 of the file.
const QList<Expected> kMatches = {
    {"ﾔﾏﾀﾞ ﾀﾛｳ", 8700, "001", "名義が一致・残高と同額", TransferAction::Import},
    {"ｽｽﾞｷ ｷﾖｳｺ", 11000, "002", "名義が一致・古い2か月分と同額", TransferAction::Import},
    {"ﾀﾅｶ ﾊﾅｺ", 6000, "004", "名義（2名）と金額・残高と同額", TransferAction::Import},
    {"ﾀﾅｶ ﾊﾅｺ", 7000, "", "名義が2名に該当", TransferAction::NoPatient},
    {"ｶ)ﾔﾏﾀﾞｼﾖｳｼﾞ", 4000, "005", "名義が一致・残高と同額", TransferAction::Import},
    {"ｻﾄｳ ｹﾝｼﾞ", 2500, "006", "登録済の振込名義・残高と同額", TransferAction::AlreadyPaid},
    {"ｶﾞﾄｳ ｼﾞﾛｳ", 10000, "007", "名義が一致・残高より多い", TransferAction::Import},
    {"ｶﾄｳ ｼﾞﾛｳ", 3000, "", "該当なし", TransferAction::NoPatient},
    {"0000012345 ｽｽﾞｷ ｷﾖｳｺ", 8000, "002", "名義が一致・当月請求と同額", TransferAction::Import},
};

// Each line gets its own number, counted from 1, because the number helps to tell transfers apart:
// the same date, amount and payer under another number is a new transfer. All are dated 081210,
// which is 2026/12/10.
QList<Line> linesOf(const QList<Expected>& expected) {
  QList<Line> lines;
  int n = 0;
  for (const Expected& e : expected)
    lines << Line{QString::number(++n), "081210", e.amount, e.payer};
  return lines;
}

}  // namespace

// The fixture gives each test the same seven patients, each set up for one way a name or amount
// can match. The usual path is a file read into transfers, propose, planOf and then store, after
// which the tables are read back. Amounts here are tied to the expected reasons in kMatches, so
// changing a bill changes which reason is right.
class TransferImportTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    // A transfer left in these tables would be proposed as AlreadyImported, and a remembered name
    // or account holder would add matches the table does not expect.
    for (const char* table : {"HOSEIKYU_TRANSFER", "HOSEIKYU_PAYER_NAME", "HOSEIKYU_ACCOUNT"})
      exec(QString("DELETE FROM ") + table);
    // Patient 1 has a January row too, 8700 carried in plus 5000 billed, so that a payment stored
    // for December can be seen to change the month after it.
    addPatient({.id = 1, .familyKana = "やまだ", .firstKana = "たろう"});
    addBill(1, "2026/12/01", "0", "8700", "0", "8700");
    addBill(1, "2027/01/01", "8700", "5000", "0", "13700");
    // Three unpaid bills, 3000 + 8000 + 8000 = 19000. A transfer of 11000 equals the two oldest,
    // and one of 8000 equals December's bill alone.
    addPatient({.id = 2, .familyName = "鈴木", .familyKana = "すずき", .firstKana = "きょうこ"});
    addBill(2, "2026/10/01", "0", "3000", "0", "3000");
    addBill(2, "2026/11/01", "3000", "8000", "0", "11000");
    addBill(2, "2026/12/01", "11000", "8000", "0", "19000");
    // Patients 3 and 4 have the same name in kanji and kana, so only the amount can decide: 6000
    // is what patient 4 owes, while 7000 fits neither 5000 nor 6000 and leaves nobody proposed.
    addPatient({.id = 3, .familyName = "田中", .familyKana = "たなか", .firstKana = "はなこ"});
    addBill(3, "2026/12/01", "0", "5000", "0", "5000");
    addPatient({.id = 4, .familyName = "田中", .familyKana = "たなか", .firstKana = "はなこ"});
    addBill(4, "2026/12/01", "0", "6000", "0", "6000");
    addPatient({.id = 5, .familyKana = "やまだ", .firstKana = "はな"});
    addBill(5, "2026/12/01", "0", "4000", "0", "4000");
    // The payer in the table is this holder with ｶ) in front, and neither is the patient's own
    // name やまだ はな. The match therefore has to come from the account and to pass over the company
    // abbreviation.
    addAccount(5, "ﾔﾏﾀﾞｼﾖｳｼﾞ");
    // Of the 5500 billed, 3000 is already paid, which leaves 2500. That earlier payment is why a
    // matching transfer is proposed as AlreadyPaid and not as Import.
    addPatient({.id = 6, .familyName = "佐藤", .familyKana = "さとう", .firstKana = "いちろう"});
    addBill(6, "2026/12/01", "0", "5500", "3000", "2500");
    addNyukin(0, 6, "2026/12/01", "3000");
    // がとう differs from the payer ｶﾄｳ by the voiced mark alone. The table expects ｶﾞﾄｳ to match and
    // ｶﾄｳ to find nobody, so the mark must count in the comparison.
    addPatient({.id = 7, .familyName = "我藤", .familyKana = "がとう", .firstKana = "じろう"});
    addBill(7, "2026/12/01", "0", "9000", "0", "9000");
    // The given name ｹﾝｼﾞ is not the patient's いちろう, so this remembered row is what links the
    // payer to patient 6. The key is made by PayerNameKey, not typed out, so that it keeps the
    // form the program uses.
    exec("INSERT INTO HOSEIKYU_PAYER_NAME (PATIENT_ID, PAYER_KEY, PAYER_NAME, REMEMBERED_AT)"
         " VALUES (6, '" + PayerNameKey("ｻﾄｳ ｹﾝｼﾞ") + "', 'ｻﾄｳ ｹﾝｼﾞ', CURRENT_TIMESTAMP)");
  }

  // A balance row and the bill it holds.
  void addBill(int patientId, const QString& month, const QString& zenzan, const QString& seikyu,
               const QString& nyukin, const QString& kurikoshi) {
    addBalance(patientId, month, zenzan, seikyu, nyukin, kurikoshi);
    // The counter is raised before use, so bill ids run from 1 without repeats. Google Test builds
    // a new fixture for each test, which starts the count again.
    addSeikyu(++bills_, patientId, month, seikyu);
  }

  void addAccount(int patientId, const QString& holder) {
    exec(QString("INSERT INTO HOSEIKYU_ACCOUNT (PATIENT_ID, VERSION_NO, BANK_CODE, BRANCH_CODE,"
                 " ACCOUNT_TYPE, ACCOUNT_NUMBER, HOLDER_NAME, CHANGED_AT)"
                 " VALUES (%1, 1, '0001', '001', '1', '7654321', '%2', CURRENT_TIMESTAMP)")
             .arg(patientId)
             .arg(holder));
  }

  TransferLedger ledgerFor(const TransferFile& file) {
    return TransferLedger::Read(*db_, kMonth, file.account, file.from, file.to);
  }

  // The ledger is read anew on each call, so a second call after a store sees the transfers and
  // payments just written.
  QList<TransferProposal> propose(const TransferFile& file) {
    return ProposeTransfers(file.transfers, ledgerFor(file));
  }

  // The plan that stores the proposals with a patient, as shown.
  static TransferImportPlan planOf(const TransferFile& file, const QList<TransferProposal>& shown,
                                   bool adding = true) {
    // Proposals stand in the order of the file's transfers, so the index i names the same transfer
    // in both lists. Transfers without a patient and those imported already are left out. The last
    // value of a row is false here; the test that has a name remembered passes true.
    TransferImportPlan plan{kMonth, file.account, file.from, file.to, file.transfers, {}, "test.txt"};
    for (int i = 0; i < shown.size(); ++i)
      if (shown[i].patient && (shown[i].action == TransferAction::Import ||
                               shown[i].action == TransferAction::AlreadyPaid))
        plan.ticked << TransferImportPlan::Row{i, shown[i].patient->patientId, shown[i].action,
                                               adding, false};
    return plan;
  }

  // The money returned is the total of the stored transfers, not the number of payments.
  Money store(const TransferImportPlan& plan) {
    Progress progress;
    return ImportTransfers(*db_, plan, progress);
  }

  int bills_ = 0;

  // Sorted by patient so that the expected lists can be compared whole. Patient 6's typed payment
  // is in the list from the start.
  QList<QStringList> payments() {
    return rows("SELECT PATIENT_ID, NYUKIN_DATE, KINGAKU, REMARKS FROM NYUKIN ORDER BY PATIENT_ID");
  }
};

TEST_F(TransferImportTest, EachTransferIsProposedWithItsReasonAndWhatThePatientOwes) {
  const TransferFile file = ReadTransferFile(Notice01(linesOf(kMatches)));
  const QList<TransferProposal> proposals = propose(file);
  // A fatal check, because the loop below reads the proposals by the table's index.
  ASSERT_EQ(proposals.size(), kMatches.size());
  for (int i = 0; i < kMatches.size(); ++i) {
    const Expected& e = kMatches[i];
    const TransferProposal& p = proposals[i];
    // A proposal without a patient gives a null QString, which Qt compares as equal to the empty
    // code in the table.
    EXPECT_EQ(p.patient ? p.patient->code : QString(), QString(e.code)) << e.payer;
    EXPECT_EQ(p.reason, QString(e.reason)) << e.payer;
    EXPECT_EQ(p.action, e.action) << e.payer;
  }
  // What the patient owes stays the full 19000 although the transfer matched only 11000 of it. For
  // the same reason amountIsOwed is false here but true for patient 1, whose 8700 is the whole
  // balance.
  EXPECT_EQ(proposals[1].patient->owed, Money::fromYen(19000));
  EXPECT_EQ(proposals[3].candidates, (QList<std::int32_t>{3, 4}));
  EXPECT_TRUE(proposals[0].amountIsOwed);
  EXPECT_FALSE(proposals[1].amountIsOwed);
}

TEST_F(TransferImportTest, StoringMakesTheMonthsPaymentsAndCarriesTheBalancesOn) {
  const TransferFile file = ReadTransferFile(Statement03(
      {{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {"2", "081211", 11000, "ｽｽﾞｷ ｷﾖｳｺ"},
       {"3", "081214", 8000, "0000012345 ｽｽﾞｷ ｷﾖｳｺ"}},
      false));
  const TransferImportPlan plan = planOf(file, propose(file));
  ASSERT_EQ(plan.ticked.size(), 3);
  // 8700 + 11000 + 8000 = 27700. The two transfers of patient 2 become one payment of 19000, which
  // takes the later date and joins both payer names in its remarks.
  EXPECT_EQ(store(plan), Money::fromYen(27700));
  EXPECT_EQ(payments(),
            (QList<QStringList>{{"1", "2026/12/10", "8700", "ﾔﾏﾀﾞ ﾀﾛｳ"},
                                {"2", "2026/12/14", "19000", "ｽｽﾞｷ ｷﾖｳｺ／0000012345 ｽｽﾞｷ ｷﾖｳｺ"},
                                {"6", "2026/12/01", "3000", ""}}));
  // December's 8700 is paid off, so January's previous balance falls from 8700 to 0 and its
  // closing balance from 13700 to 5000.
  EXPECT_EQ(rows("SELECT ZENZAN, NYUKIN, KURIKOSHI FROM ZANDAKA WHERE PATIENT_ID = 1"
                 " ORDER BY CLAIM_DATE"),
            (QList<QStringList>{{"0", "8700", "0"}, {"0", "0", "5000"}}));
  EXPECT_EQ(rows("SELECT NYUKIN, KURIKOSHI FROM ZANDAKA WHERE PATIENT_ID = 2 AND CLAIM_DATE = '2026/12/01'"),
            (QList<QStringList>{{"19000", "0"}}));
  // Two log rows for three transfers: the log counts the payments written, one for each patient,
  // and names the file they came from.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_CHANGE_LOG WHERE OPERATION = '振込入金取込'"
                 " AND OPERATION_DETAIL = 'test.txt' AND TABLE_NAME = 'NYUKIN'"),
            (QList<QStringList>{{"2"}}));
  // Both stored payments came by transfer (振込, code 2); the typed one has no means stored.
  EXPECT_EQ(rows("SELECT N.PATIENT_ID, M.MEANS FROM NYUKIN N LEFT JOIN HOSEIKYU_PAYMENT_MEANS M"
                 " ON M.NYUKIN_ID = N.NYUKIN_ID ORDER BY N.PATIENT_ID"),
            (QList<QStringList>{{"1", "2"}, {"2", "2"}, {"6", "NULL"}}));
}

TEST_F(TransferImportTest, TheSameTransfersAgainAreImportedAlreadyFromAFileOrACsv) {
  const QList<Line> lines = {{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}};
  const TransferFile first = ReadTransferFile(Statement03(lines, true));
  const TransferImportPlan plan = planOf(first, propose(first));
  store(plan);
  const QList<QStringList> stored = payments();

  // The plan still shows the transfer as one to import, but the first run has stored it, so the
  // store refuses the plan instead of paying twice.
  EXPECT_THROW(store(plan), TransferPreviewOutdated);
  const TransferFile later = ReadTransferFile(Notice01({{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}}));
  EXPECT_EQ(propose(later).first().action, TransferAction::AlreadyImported);
  // Only the number differs from the stored transfer, and that is enough to make it another one.
  const TransferFile other = ReadTransferFile(Notice01({{"77", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}}));
  EXPECT_EQ(propose(other).first().action, TransferAction::Import);  // another transfer
  const TransferFile again = ReadTransferFile(Statement03(lines, false));
  EXPECT_EQ(propose(again).first().action, TransferAction::AlreadyImported);

  // The CSV has neither a transfer number nor an account in its rows. The mapping supplies the
  // account, and the row is recognised by date, amount and payer, even with 振込 before the name.
  TransferCsvMapping mapping;
  mapping.bankCode = "0005";
  mapping.accountNumber = "1234567";
  mapping.dateColumn = 0;
  mapping.payerColumn = 1;
  mapping.depositColumn = 2;
  const TransferFile csv = ReadTransferCsv(Cp932("日付,内容,入金\r\n2026/12/10,振込 ﾔﾏﾀﾞ ﾀﾛｳ,8700\r\n"), mapping);
  EXPECT_EQ(propose(csv).first().action, TransferAction::AlreadyImported);
  EXPECT_EQ(payments(), stored);
}

TEST_F(TransferImportTest, AMonthHoldingATypedPaymentIsAddedToOrReplacedAsTheOfficeChooses) {
  const TransferFile file = ReadTransferFile(Notice01({{"1", "081215", 2500, "ｻﾄｳ ｹﾝｼﾞ"}}));
  {
    // Replacing drops the typed 3000: the month then holds the transfer's 2500 with its date and
    // payer.
    const TransferImportPlan plan = planOf(file, propose(file), /*adding=*/false);
    ASSERT_EQ(plan.ticked.first().shownAction, TransferAction::AlreadyPaid);
    store(plan);
    EXPECT_EQ(payments(), (QList<QStringList>{{"6", "2026/12/15", "2500", "ｻﾄｳ ｹﾝｼﾞ"}}));
  }
  // Without this the same file would be proposed as AlreadyImported and planOf would leave it out.
  // The payment is then set back to 3000; no WHERE is needed, as patient 6's is the only one in
  // the table.
  exec("DELETE FROM HOSEIKYU_TRANSFER");
  exec("UPDATE NYUKIN SET KINGAKU = 3000");
  const TransferImportPlan plan = planOf(file, propose(file), /*adding=*/true);
  store(plan);
  // 3000 + 2500 = 5500, dated by the transfer.
  EXPECT_EQ(payments(), (QList<QStringList>{{"6", "2026/12/15", "5500", "ｻﾄｳ ｹﾝｼﾞ"}}));
}

TEST_F(TransferImportTest, AClosedMonthIsRefusedAndNothingIsStored) {
  const TransferFile file = ReadTransferFile(Notice01({{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}}));
  const TransferImportPlan plan = planOf(file, propose(file));
  // The month is closed after the plan is made, so the refusal has to come from the store itself
  // and not from the proposals.
  CloseMonths(*db_, kMonth, QDate(2027, 1, 5));
  EXPECT_THROW(store(plan), InputError);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_TRANSFER"), (QList<QStringList>{{"0"}}));
  // The one payment left is the typed one of patient 6.
  EXPECT_EQ(payments().size(), 1);
}

TEST_F(TransferImportTest, ANameAssignedByHandAndRememberedMatchesByItselfNextTime) {
  const TransferFile file = ReadTransferFile(Notice01({{"1", "081210", 3000, "ｶﾄｳ ｼﾞﾛｳ"}}));
  const TransferLedger ledger = ledgerFor(file);
  const TransferProposal hand = AssignTransfer(file.transfers[0], *ledger.findByCode("007"), ledger);
  EXPECT_EQ(hand.reason, "手動で指定");
  // Built by hand because planOf never asks for a name to be remembered; the last true in the row
  // below does.
  TransferImportPlan plan{kMonth, file.account, file.from, file.to, file.transfers, {}, "hand.txt"};
  plan.ticked << TransferImportPlan::Row{0, 7, hand.action, true, true};
  store(plan);
  EXPECT_EQ(RememberedPayerNames(*db_, 7), QStringList{"ｶﾄｳ ｼﾞﾛｳ"});

  // Patient 7 owed 9000 and has paid 3000, so 6000 is now the whole balance. The name ｶﾄｳ, which
  // matched nobody before, is found through the remembered row.
  const TransferFile next = ReadTransferFile(Notice01({{"9", "081220", 6000, "ｶﾄｳ ｼﾞﾛｳ"}}));
  const TransferProposal p = propose(next).first();
  ASSERT_TRUE(p.patient);
  EXPECT_EQ(p.patient->code, "007");
  EXPECT_EQ(p.reason, "登録済の振込名義・残高と同額");
  ForgetPayerName(*db_, 7, "ｶﾄｳ ｼﾞﾛｳ");
  EXPECT_TRUE(RememberedPayerNames(*db_, 7).isEmpty());
}
