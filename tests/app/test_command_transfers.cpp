// hoseikyu --transfers run as a job runs it: the proposals printed one line
// a transfer, nothing stored; --store-remembered storing only the transfers
// of a remembered payer name for what the patient owes, listing the rest and
// exiting 1; a refused file exiting 2 with its reason; a CSV with no column
// mapping refused.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/bank_kana.h"
#include "ledger/schema/program_tables.h"
#include "program_folder.h"
#include "screen_ledger_fixture.h"
#include "transfer_file.h"

using namespace transfer_file;

namespace {

// Feeds --transfers a bank notice with three transfers and compares the printed proposals with the
// payments found in the ledger afterwards. SetUp arranges one transfer that matches a patient's
// kana, one that matches through a remembered payer name and one that matches nobody. The tests
// then follow the same file through a plain listing, a storing run and a repeat of it, and check
// that refused input exits 2 and stores no payment.
struct TransfersRun {
  int exitCode = -1;
  QString out;
  QString err;
};

}  // namespace

class TransfersCommandTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    // A transfer already stored by another test would be reported as taken in, as the repeated run
    // below shows.
    for (const char* table : {"HOSEIKYU_TRANSFER", "HOSEIKYU_PAYER_NAME"}) exec(QString("DELETE FROM ") + table);
    folder_.writeSettings(scratch_->settings());
    folder_.installProgram();
    ASSERT_TRUE(work_.isValid());
    addPatient({.id = 1, .familyKana = "やまだ", .firstKana = "たろう"});
    addBalance(1, "2026/12/01", "0", "8700", "0", "8700");
    addSeikyu(1, 1, "2026/12/01", "8700");
    addPatient({.id = 2, .familyName = "鈴木", .familyKana = "すずき", .firstKana = "はなこ"});
    addBalance(2, "2026/12/01", "0", "5000", "0", "5000");
    addSeikyu(2, 2, "2026/12/01", "5000");
    // This remembered name is the one link to patient 2, whose own kana is すずき はなこ while the payer
    // is ｽｽﾞｷ ｹﾝｼﾞ.
    exec("INSERT INTO HOSEIKYU_PAYER_NAME (PATIENT_ID, PAYER_KEY, PAYER_NAME, REMEMBERED_AT)"
         " VALUES (2, '" + PayerNameKey("ｽｽﾞｷ ｹﾝｼﾞ") + "', 'ｽｽﾞｷ ｹﾝｼﾞ', CURRENT_TIMESTAMP)");
    // The file is closed by its destructor when SetUp returns, which flushes it before a test
    // starts the program.
    QFile file(work_.filePath("f.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Dates are written with the era year: 081210 is Reiwa 8, December 10, and is printed as
    // 2026-12-10.
    file.write(Notice01({{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {"2", "081211", 5000, "ｽｽﾞｷ ｹﾝｼﾞ"},
                         {"3", "081212", 1000, "ﾀﾅｶ ｲﾁﾛｳ"}}));
  }

  TransfersRun run(const QStringList& arguments) {
    const TempProgramFolder::Run ran = folder_.runProgram(arguments, work_.path());
    return {ran.exitCode, ran.outText, ran.err};
  }

  int payments() { return rows("SELECT COUNT(*) FROM NYUKIN")[0][0].toInt(); }

  TempProgramFolder folder_;
  QTemporaryDir work_;
};

TEST_F(TransfersCommandTest, PrintsTheProposalsAndStoresNothing) {
  const TransfersRun r = run({"--transfers", "f.txt", "--month", "2026-12"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "2\t2026-12-10\t8700\tﾔﾏﾀﾞ ﾀﾛｳ\t001\t名義が一致・残高と同額\t8700\n"
                   "3\t2026-12-11\t5000\tｽｽﾞｷ ｹﾝｼﾞ\t002\t登録済の振込名義・残高と同額\t5000\n"
                   "4\t2026-12-12\t1000\tﾀﾅｶ ｲﾁﾛｳ\t\t該当なし\t\n");
  EXPECT_EQ(payments(), 0);
}

TEST_F(TransfersCommandTest, StoreRememberedStoresOnlyRememberedNamesForWhatIsOwed) {
  const TransfersRun r = run({"--transfers", "f.txt", "--month", "2026-12", "--store-remembered"});
  // Exit 1 says that transfers were left over: two of the three are not stored, even the one whose
  // kana and amount both match.
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("ｽｽﾞｷ ｹﾝｼﾞ\t002\t登録済の振込名義・残高と同額\t5000\t取込\n"));
  EXPECT_TRUE(r.out.contains("ﾔﾏﾀﾞ ﾀﾛｳ\t001\t名義が一致・残高と同額\t8700\t未取込\n"));
  EXPECT_TRUE(r.err.contains("2件の振込を登録していません"));
  EXPECT_EQ(rows("SELECT PATIENT_ID, KINGAKU FROM NYUKIN"), (QList<QStringList>{{"2", "5000"}}));

  // Running the same file again must not pay twice. Patient 2 now owes nothing, so the proposal is
  // 0, matched on the month's claim instead of the balance.
  const TransfersRun again = run({"--transfers", "f.txt", "--month", "2026-12", "--store-remembered"});
  EXPECT_TRUE(again.out.contains("ｽｽﾞｷ ｹﾝｼﾞ\t002\t登録済の振込名義・当月請求と同額／取込済\t0\t取込済\n"))
      << again.out.toStdString();
  EXPECT_EQ(payments(), 1);
}

TEST_F(TransfersCommandTest, ARefusedFileOrAnUnmappedCsvExitsTwoWithTheReason) {
  QFile damaged(work_.filePath("bad.txt"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(Notice01({{"1", "081210", 8700, "ﾔﾏﾀﾞ ﾀﾛｳ"}}, true, {0, 1}));
  // Closed by hand because the program reads the file while this object is still in scope.
  damaged.close();
  const TransfersRun bad = run({"--transfers", "bad.txt", "--month", "2026-12", "--store-remembered"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains("3行目（トレーラー・レコード）の合計金額")) << bad.err.toStdString();
  QFile csv(work_.filePath("b.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write(Cp932("日付,摘要,入金\r\n2026/12/10,ﾔﾏﾀﾞ ﾀﾛｳ,8700\r\n"));
  csv.close();
  const TransfersRun unmapped = run({"--transfers", "b.csv", "--month", "2026-12"});
  EXPECT_EQ(unmapped.exitCode, 2);
  EXPECT_TRUE(unmapped.err.contains("列が設定されていません"));
  // The same good file is refused when --month is missing.
  EXPECT_EQ(run({"--transfers", "f.txt"}).exitCode, 2);
  EXPECT_EQ(payments(), 0);
}
