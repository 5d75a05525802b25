// The month's debit request on the real server: who is debited and who is
// left out, the file compared byte by byte with one put together by hand
// from the layout, nothing written without the settings or a second time
// for a month unknowingly, a debit date past or too close for the bank, the
// round trip through the result import with a bank played by the test, and
// where the result import looks a customer number up.

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/progress.h"
#include "debit_file.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/debit_import/debit_preview.h"
#include "ledger/debit_import/debit_store.h"
#include "ledger/debit_request/debit_request.h"
#include "ledger/debit_request/debit_request_file.h"
#include "ledger/debit_request/debit_request_log.h"
#include "ledger/debit_request/debit_settings.h"
#include "ledger/schema/program_tables.h"
#include "ledger_fixture.h"

namespace {

const QDate kRequestMonth(2026, 11, 1);
const QDate kRequestDate(2026, 11, 27);  // a Friday

QByteArray Spaces(int n) { return QByteArray(n, ' '); }
// Half-width kana as the bank file holds them (JIS X 0201 is Shift_JIS's
// single-byte half), left-aligned in `width`.
QByteArray Kana(const QString& text, int width) {
  return debit_file::Sjis(text).leftJustified(width, ' ');
}

// A debited record of a result from bank 0009, branch 123, 普通.
DebitRecord ResultRecord(const QByteArray& customer, qint64 yen, const char* accountNumber) {
  DebitRecord r;
  r.bankNumber = "0009";
  r.branchNumber = "123";
  r.accountType = "1";
  r.accountNumber = accountNumber;
  r.amount = Money::fromYen(yen);
  r.customerNumber = QString::fromLatin1(customer);
  r.resultCode = '0';
  return r;
}

QString PreviewText(const DebitPreviewRow& row) {
  return QString("%1 %2 %3")
      .arg(row.patient ? row.patient->code : "-", DebitActionText(row.action), row.reason)
      .trimmed();
}

}  // namespace

class DebitRequestTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    AddMissingProgramTables(*db_);
    for (const char* table : {"HOSEIKYU_ACCOUNT", "HOSEIKYU_ACCOUNT_HISTORY",
                              "HOSEIKYU_DEBIT_REQUEST", "HOSEIKYU_DEBIT_REQUEST_ROW"})
      exec(QString("DELETE FROM ") + table);
    exec("DELETE FROM HOSEIKYU_SETTING WHERE SETTING_NAME STARTING WITH 'debit/'");
    ASSERT_TRUE(files_.isValid());
  }

  void writeSettings(bool crlf = true) {
    DebitSettings s;
    s.consignorCode = "0001234567";
    s.consignorName = "ホロネかいご";
    s.bankCode = "5";
    s.branchCode = "1";
    s.accountType = "1";
    s.accountNumber = "7654321";
    s.debitDay = 27;
    s.crlf = crlf;
    WriteDebitSettings(*db_, s);
  }

  void addAccount(int patientId, const QString& number, const QString& holder,
                  bool stopped = false, const QString& customerNumber = {}) {
    PatientAccount a;
    a.patientId = patientId;
    a.bankCode = "0009";
    a.branchCode = "123";
    a.accountType = "1";
    a.accountNumber = number;
    a.holderName = holder;
    a.stopped = stopped;
    a.stopReason = stopped ? "解約" : "";
    a.customerNumber = customerNumber;
    SaveAccount(a);
  }

  // A patient owing `owed` at the month's end: the month's bill, or a credit
  // carried in.  An empty code is made from the id.
  void addOwing(int id, const QString& owed, const QString& code = {}) {
    addPatient({.id = id, .code = code});
    if (owed.startsWith('-')) {
      addBalance(id, "2026/11/01", owed, "0", "0", owed);
      return;
    }
    addBalance(id, "2026/11/01", "0", owed, "0", owed);
    if (owed != "0") addSeikyu(id, id, "2026/11/01", owed);
  }

  // The month the tests request: each kind of patient once.
  void fillMonth() {
    addOwing(1, "8000");
    addAccount(1, "1111111", "ヤマダ タロウ");  // first request: 1
    addOwing(2, "3000");
    addAccount(2, "2222222", "スズキ ハナコ");  // requested before alike: 0
    addOwing(3, "5000");
    addAccount(3, "3333333", "サトウ ジロウ");  // account changed since: 2
    addOwing(4, "4000");
    addAccount(4, "4444444", "イトウ", true);
    addOwing(5, "0");
    addAccount(5, "5555555", "カトウ");
    addOwing(6, "-500");
    addAccount(6, "6666666", "キムラ");
    addOwing(7, "1200");                        // no account
    addOwing(8, "0");                           // no account, owes nothing: not listed
    addPatient({.id = 10, .code = QString("K-10")});  // a code the bank cannot give back
    addBalance(10, "2026/11/01", "0", "100", "0", "100");
    addSeikyu(10, 10, "2026/11/01", "100");
    addAccount(10, "1010101", "ｺｰﾄﾞ");
    addOwing(9, "700");
    addAccount(9, "9999999", "キュウ", false, "9009");
    // October's request, with patient 3's earlier account.
    QList<DebitRequestRow> october;
    for (int id : {2, 3}) {
      PatientAccount account = *ReadAccount(*db_, id);
      if (id == 3) account.accountNumber = "3000000";
      october << requestRow(id, account, account.patientCode, '1');
    }
    logRequest(QDate(2026, 10, 1), QDate(2026, 10, 27), october, "october.txt");
  }

  // A debit of 1000 yen as a logged request holds it.
  static DebitRequestRow requestRow(int patientId, const PatientAccount& account,
                                    const QString& customerNumber, char newCode) {
    DebitRequestRow row;
    row.patientId = patientId;
    row.account = account;
    row.customerNumber = customerNumber;
    row.amount = Money::fromYen(1000);
    row.newCode = newCode;
    return row;
  }

  void logRequest(const QDate& month, const QDate& debitDate, const QList<DebitRequestRow>& rows,
                  const QString& fileName) {
    DebitRequest request;
    request.billingMonth = month;
    request.debitDate = debitDate;
    request.rows = rows;
    Transaction transaction(*db_);
    LogDebitRequest(*db_, request, fileName);
    transaction.commit();
  }

  // The bank, played by the test: the request file's data records come back
  // with 1 資金不足 where `short_` says so and 0 振替済 elsewhere, and the
  // trailer says how many were debited.
  static QByteArray bankResult(const QString& requestPath,
                               const std::function<bool(const QByteArray& record)>& short_) {
    QFile requestFile(requestPath);
    if (!requestFile.open(QIODevice::ReadOnly)) throw std::runtime_error("no request file");
    QList<QByteArray> records = requestFile.readAll().split('\n');
    records.removeAll(QByteArray());
    for (QByteArray& r : records) r.chop(1);  // the CR
    qint64 debited = 0, failed = 0;
    int debitedCount = 0, failedCount = 0;
    for (QByteArray& r : records) {
      if (r[0] != '2') continue;
      const qint64 amount = r.mid(80, 10).toLongLong();
      const bool fails = short_(r);
      r[111] = fails ? '1' : '0';
      (fails ? failed : debited) += amount;
      ++(fails ? failedCount : debitedCount);
    }
    QByteArray& trailer = records[records.size() - 2];
    trailer.replace(19, 18, debit_file::Digits(debitedCount, 6) + debit_file::Digits(debited, 12));
    trailer.replace(37, 18, debit_file::Digits(failedCount, 6) + debit_file::Digits(failed, 12));
    return debit_file::Join(records);
  }

  QTemporaryDir files_;
};

TEST_F(DebitRequestTest, DebitsThePatientsWithAnAccountAndLeavesOutTheOthersWithTheReason) {
  fillMonth();
  const DebitRequest request =
      BuildDebitRequest(*db_, kRequestMonth, kRequestDate, DebitAmountBasis::Balance);
  QStringList debited;
  for (const DebitRequestRow& row : request.rows)
    debited << row.patientCode + " " + row.amount.toPlainText() + " " + row.newCode + " " +
                   row.customerNumber;
  EXPECT_EQ(debited, QStringList({"001 8000 1 001", "002 3000 0 002", "003 5000 2 003",
                                  "009 700 1 9009"}));
  EXPECT_EQ(request.total, Money::fromYen(16700));
  QStringList leftOut;
  for (const DebitLeftOut& out : request.leftOut) leftOut << out.patientCode + " " + out.reasonText;
  EXPECT_EQ(leftOut, QStringList({"004 引落停止（解約）", "005 請求なし", "006 過入金", "007 口座なし",
                                  "K-10 顧客番号が20桁までの数字でない"}));

  // The month's bill instead: patient 1's bill is the same, a patient with
  // only an earlier month's row owes no bill of this month.
  exec("UPDATE zandaka SET zenzan = 2000, kurikoshi = 10000 WHERE patient_id = 1");
  const DebitRequest bill = BuildDebitRequest(*db_, kRequestMonth, kRequestDate, DebitAmountBasis::Bill);
  const DebitRequest balance =
      BuildDebitRequest(*db_, kRequestMonth, kRequestDate, DebitAmountBasis::Balance);
  EXPECT_EQ(bill.rows.first().amount, Money::fromYen(8000));
  EXPECT_EQ(balance.rows.first().amount, Money::fromYen(10000));
}

TEST_F(DebitRequestTest, WritesTheFileOfTheLayoutByteForByte) {
  fillMonth();
  writeSettings();
  const QString path = files_.filePath("irai.txt");
  const WrittenDebitRequest written = WriteDebitRequest(path, kRequestMonth, std::nullopt);
  EXPECT_EQ(written.request.debitDate, kRequestDate);

  // Put together field by field from the layout; positions count from 1.
  const QByteArray header = "1" "91" "0"        // 1 データ区分, 2-3 種別, 4 コード区分
                            "0001234567" +        // 5-14 委託者コード
                            Kana("ﾎﾛﾈｶｲｺﾞ", 40) +  // 15-54 委託者名
                            "1127" "0005" +       // 55-58 引落日, 59-62 取引銀行番号
                            Spaces(15) + "001" +  // 63-77 取引銀行名, 78-80 取引支店番号
                            Spaces(15) + "1" +    // 81-95 取引支店名, 96 預金種目
                            "7654321" + Spaces(17);  // 97-103 口座番号, 104-120 ダミー
  const auto data = [](const char* number, const QString& holder, const char* amount,
                       char newCode, const QByteArray& customer) {
    return "2" "0009" + Spaces(15) + "123" + Spaces(15) +  // 1, 2-5, 6-20, 21-23, 24-38
           Spaces(4) + "1" + number +                      // 39-42 ダミー, 43 種目, 44-50 番号
           Kana(holder, 30) + amount + QByteArray(1, newCode) +  // 51-80, 81-90, 91
           customer + "0" + Spaces(8);                     // 92-111, 112 結果, 113-120
  };
  const QByteArray trailer = "8" "000004" "000000016700" "000000" "000000000000" "000000"
                             "000000000000" + Spaces(65);
  const QByteArray end = "9" + Spaces(119);
  const QList<QByteArray> records = {
      header,
      data("1111111", "ﾔﾏﾀﾞ ﾀﾛｳ", "0000008000", '1', "00000000000000000001"),
      data("2222222", "ｽｽﾞｷ ﾊﾅｺ", "0000003000", '0', "00000000000000000002"),
      data("3333333", "ｻﾄｳ ｼﾞﾛｳ", "0000005000", '2', "00000000000000000003"),
      data("9999999", "ｷﾕｳ", "0000000700", '1', "00000000000000009009"),
      trailer,
      end,
  };
  QByteArray expected;
  for (const QByteArray& r : records) {
    ASSERT_EQ(r.size(), 120) << r.toStdString();
    expected += r + "\r\n";
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_EQ(bytes.size(), expected.size());
  for (qsizetype i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(bytes[i], expected[i]) << "record " << i / 122 + 1 << ", position " << i % 122 + 1;

  // Without line ends when the settings say so; the log holds the request.
  writeSettings(false);
  const WrittenDebitRequest second = WriteDebitRequest(path, kRequestMonth, kRequestDate, written.requestId);
  QFile again(path);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), QByteArray(expected).replace("\r\n", ""));
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(RECORD_COUNT) FROM HOSEIKYU_DEBIT_REQUEST"
                 " WHERE DEBIT_DATE = '2026/11/27'"),
            QList<QStringList>({{"2", "8"}}));

  // Bank and branch names from the table when the settings ask for them:
  // 0005 本店 for the office, 0009 立売堀 for the patients.
  DebitSettings named = ReadDebitSettings(*db_);
  named.bankNames = true;
  WriteDebitSettings(*db_, named);
  WriteDebitRequest(path, kRequestMonth, kRequestDate, second.requestId);
  QFile withNames(path);
  ASSERT_TRUE(withNames.open(QIODevice::ReadOnly));
  const QByteArray namedBytes = withNames.readAll();
  EXPECT_EQ(namedBytes.mid(62, 15), Kana("ﾐﾂﾋﾞｼﾕ-ｴﾌｼﾞｴｲ", 15));
  EXPECT_EQ(namedBytes.mid(80, 15), Kana("ﾎﾝﾃﾝ", 15));
  EXPECT_EQ(namedBytes.mid(120 + 5, 15), Kana("ﾐﾂｲｽﾐﾄﾓ", 15));
  EXPECT_EQ(namedBytes.mid(120 + 23, 15), Kana("ｲﾀﾁﾎﾞﾘ", 15));
  // Otherwise the records are those of the layout above.
  QByteArray blanked = namedBytes;
  for (int record = 0; record < 6; ++record) {
    blanked.replace(record * 120 + (record == 0 ? 62 : 5), 15, Spaces(15));
    blanked.replace(record * 120 + (record == 0 ? 80 : 23), 15, Spaces(15));
    if (record == 4) break;
  }
  EXPECT_EQ(blanked, QByteArray(expected).replace("\r\n", ""));
  EXPECT_EQ(rows("SELECT PATIENT_ID, ACCOUNT_NUMBER, AMOUNT, NEW_CODE FROM HOSEIKYU_DEBIT_REQUEST_ROW"
                 " WHERE REQUEST_ID = " + QString::number(written.requestId) + " ORDER BY ROW_NO"),
            QList<QStringList>({{"1", "1111111", "8000", "1"},
                                {"2", "2222222", "3000", "0"},
                                {"3", "3333333", "5000", "2"},
                                {"9", "9999999", "700", "1"}}));
}

TEST_F(DebitRequestTest, WritesNothingWithoutTheConsignorCodeOrAnyoneToDebit) {
  fillMonth();
  const QString path = files_.filePath("irai.txt");
  try {
    WriteDebitRequest(path, kRequestMonth, std::nullopt);
    ADD_FAILURE() << "written";
  } catch (const InputError& error) {
    EXPECT_TRUE(error.message().contains("委託者コード")) << error.message().toStdString();
  }
  EXPECT_FALSE(QFile::exists(path));
  writeSettings();
  EXPECT_THROW(WriteDebitRequest(path, QDate(2020, 1, 1), std::nullopt), InputError);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_DEBIT_REQUEST"), QList<QStringList>({{"1"}}));
}

TEST_F(DebitRequestTest, ADebitDayOnAHolidayMovesToTheNextBusinessDay) {
  DebitSettings s;
  s.debitDay = 27;
  EXPECT_EQ(DebitDateOfMonth(QDate(2026, 11, 1), s), QDate(2026, 11, 27));
  EXPECT_EQ(DebitDateOfMonth(QDate(2026, 12, 1), s), QDate(2026, 12, 28));  // a Sunday
  s.debitDay = 31;
  EXPECT_EQ(DebitDateOfMonth(QDate(2027, 2, 1), s), QDate(2027, 3, 1));    // 28th a Sunday
  s.debitDay = 30;
  EXPECT_EQ(DebitDateOfMonth(QDate(2026, 12, 1), s), QDate(2026, 12, 30));
}

TEST_F(DebitRequestTest, AMonthRequestedBeforeIsWrittenAgainOnlyAfterTheRequestTheUserWasShown) {
  fillMonth();
  writeSettings();
  const QString first = files_.filePath("first.txt");
  const WrittenDebitRequest written = WriteDebitRequest(first, kRequestMonth, std::nullopt);
  const std::optional<LoggedDebitRequest> earlier = LastDebitRequestOfMonth(*db_, kRequestMonth);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->requestId, written.requestId);
  EXPECT_EQ(earlier->debitDate, kRequestDate);
  EXPECT_EQ(earlier->count, 4);
  EXPECT_EQ(earlier->total, Money::fromYen(16700));
  const QString named = EarlierDebitRequestText(*earlier);
  EXPECT_TRUE(named.startsWith("令和8年11月分の依頼データは " +
                               earlier->writtenAt.toString("yyyy/MM/dd HH:mm") + " に作成しています"))
      << named.toStdString();
  EXPECT_TRUE(named.endsWith("（引落日 2026/11/27、4件 16,700円）。")) << named.toStdString();
  // October's request is another month's.
  EXPECT_EQ(LastDebitRequestOfMonth(*db_, QDate(2026, 10, 1))->debitDate, QDate(2026, 10, 27));
  EXPECT_FALSE(LastDebitRequestOfMonth(*db_, QDate(2026, 12, 1)));

  // Not again unknowingly, nor after another request than the month's last.
  const QString second = files_.filePath("second.txt");
  for (const std::optional<std::int32_t> againAfter : {std::optional<std::int32_t>(),
                                                       std::optional(written.requestId - 1)}) {
    try {
      WriteDebitRequest(second, kRequestMonth, kRequestDate, againAfter);
      ADD_FAILURE() << "written again";
    } catch (const InputError& error) {
      EXPECT_TRUE(error.message().startsWith(named)) << error.message().toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(second));
  const WrittenDebitRequest again = WriteDebitRequest(second, kRequestMonth, kRequestDate, written.requestId);
  EXPECT_TRUE(QFile::exists(second));
  EXPECT_EQ(rows("SELECT FILE_NAME, RECORD_COUNT FROM HOSEIKYU_DEBIT_REQUEST"
                 " WHERE BILLING_MONTH = '2026/11/01' ORDER BY REQUEST_ID"),
            QList<QStringList>({{first, "4"}, {second, "4"}}));
  EXPECT_EQ(rows("SELECT REQUEST_ID, COUNT(*) FROM HOSEIKYU_DEBIT_REQUEST_ROW WHERE REQUEST_ID IN (" +
                 QString::number(written.requestId) + ", " + QString::number(again.requestId) +
                 ") GROUP BY REQUEST_ID ORDER BY REQUEST_ID"),
            QList<QStringList>({{QString::number(written.requestId), "4"},
                                {QString::number(again.requestId), "4"}}));
}

TEST(DebitDateCheckTest, APastDateIsRefusedAndOneTooCloseForTheBankWarnedOf) {
  struct Case {
    QDate today;
    int leadDays;
    DebitDateTiming timing;
    const char* text;
  };
  // Debit date Friday 2026-11-27; 勤労感謝の日 on Monday 23rd.
  const Case cases[] = {
      {{2026, 11, 18}, 5, DebitDateTiming::InTime, ""},
      {{2026, 11, 19}, 5, DebitDateTiming::InTime, ""},
      {{2026, 11, 20}, 5, DebitDateTiming::Late,
       "引落日 2026/11/27 まで日がありません。依頼データは引落日の5営業日前、2026/11/19 までに"
       "銀行に届いている必要があります。"},
      {{2026, 11, 21}, 4, DebitDateTiming::Late,
       "引落日 2026/11/27 まで日がありません。依頼データは引落日の4営業日前、2026/11/20 までに"
       "銀行に届いている必要があります。"},
      {{2026, 11, 24}, 3, DebitDateTiming::InTime, ""},
      {{2026, 11, 27}, 0, DebitDateTiming::InTime, ""},
      {{2026, 11, 27}, 1, DebitDateTiming::Late,
       "引落日 2026/11/27 まで日がありません。依頼データは引落日の1営業日前、2026/11/26 までに"
       "銀行に届いている必要があります。"},
      {{2026, 11, 28}, 0, DebitDateTiming::Past, "引落日 2026/11/27 は過ぎています（今日は 2026/11/28）。"},
      {{2033, 12, 1}, 5, DebitDateTiming::Past, "引落日 2026/11/27 は過ぎています（今日は 2033/12/01）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.today.toString("yyyy-MM-dd") + QString(" %1").arg(c.leadDays)).toStdString());
    DebitSettings settings;
    settings.leadDays = c.leadDays;
    const DebitDateCheck check = CheckDebitDate(kRequestDate, settings, c.today);
    EXPECT_EQ(check.timing, c.timing);
    EXPECT_EQ(check.text, QString::fromUtf8(c.text));
  }
  EXPECT_EQ(DebitSettings{}.leadDays, 5);
}

// The bank, played by the test: the request's data records come back with
// a result code, and the trailer says how many were debited.
TEST_F(DebitRequestTest, RoundTripThroughTheResultImportLeavesTheDebitedPaidAndTheOthersOwing) {
  fillMonth();
  writeSettings();
  const QString path = files_.filePath("irai.txt");
  WriteDebitRequest(path, kRequestMonth, std::nullopt);
  // 資金不足 for 002's and 009's accounts, 振替済 for the others.
  const DebitResultFile result = ReadDebitResultFile(bankResult(path, [](const QByteArray& r) {
    return r.mid(43, 7) == "2222222" || r.mid(43, 7) == "9999999";
  }));

  // The import reads the year from the logged request.
  EXPECT_EQ(ResultDebitDate(*db_, result.header.debitMonth, result.header.debitDay,
                            QDate(2027, 6, 1)),
            kRequestDate);
  const DebitLedgerSnapshot snapshot =
      DebitLedgerSnapshot::Read(*db_, kRequestMonth, kRequestDate, CustomerNumberRule{});
  const QList<DebitPreviewRow> preview = BuildDebitPreview(result.records, snapshot);
  DebitImportPlan plan{kRequestMonth, kRequestDate, CustomerNumberRule{}, result.records, {}};
  for (int i = 0; i < preview.size(); ++i) {
    EXPECT_EQ(preview[i].reason, preview[i].action == DebitAction::NotDebited ? "資金不足" : "")
        << i;
    if (preview[i].action == DebitAction::Import)
      plan.ticked << DebitImportPlan::Row{i, DebitAction::Import, preview[i].patient->patientId, false};
  }
  ASSERT_EQ(plan.ticked.size(), 2);
  Progress progress;
  EXPECT_EQ(ImportDebitPayments(*db_, plan, progress), Money::fromYen(13000));
  EXPECT_EQ(rows("SELECT patient_id, nyukin, kurikoshi FROM zandaka WHERE claim_date = '2026/11/01'"
                 " AND patient_id IN (1, 2, 3, 9) ORDER BY patient_id"),
            QList<QStringList>({{"1", "8000", "0"}, {"2", "0", "3000"}, {"3", "5000", "0"},
                                {"9", "0", "700"}}));
  EXPECT_EQ(rows("SELECT patient_id, nyukin_date, kingaku FROM nyukin ORDER BY patient_id"),
            QList<QStringList>({{"1", "2026/11/27", "8000"}, {"3", "2026/11/27", "5000"}}));
}

TEST_F(DebitRequestTest, TheResultImportSaysWhereTheResultDiffersFromTheRequest) {
  fillMonth();
  writeSettings();
  WriteDebitRequest(files_.filePath("irai.txt"), kRequestMonth, std::nullopt);
  using debit_file::Customer;
  // 001 as requested; 003 with another amount; 007 never requested.
  const QList<DebitRecord> records = {ResultRecord(Customer("1"), 8000, "1111111"),
                                      ResultRecord(Customer("3"), 4000, "3000000"),
                                      ResultRecord(Customer("7"), 1200, "7777777")};
  const DebitLedgerSnapshot snapshot =
      DebitLedgerSnapshot::Read(*db_, kRequestMonth, kRequestDate, CustomerNumberRule{});
  const QList<DebitPreviewRow> preview = BuildDebitPreview(records, snapshot);
  ASSERT_EQ(preview.size(), 3);
  EXPECT_EQ(preview[0].reason, "");
  EXPECT_EQ(preview[1].reason, "依頼額 5000円と異なる／依頼した口座と異なる");
  EXPECT_EQ(preview[2].reason, "依頼していない利用者");

  // Without a request logged on the date, the year nearest the screen's month.
  EXPECT_EQ(ResultDebitDate(*db_, 1, 5, QDate(2026, 12, 1)), QDate(2027, 1, 5));
  EXPECT_EQ(ResultDebitDate(*db_, 12, 27, QDate(2007, 12, 1)), QDate(2007, 12, 27));
}

// Every patient comes back from the bank under the number the request sent:
// 0120 under its account's 120120, 1A3 (a code the bank cannot give back)
// under its account's 1003, 0012 under its own code.  0007's debit failed.
TEST_F(DebitRequestTest, TheResultImportFindsEveryPatientUnderTheNumberTheRequestSent) {
  addOwing(12, "3000", "0012");
  addAccount(12, "1200000", "ヤマダ タロウ");
  addOwing(120, "4000", "0120");
  addAccount(120, "1201200", "スズキ ハナコ", false, "120120");
  addOwing(13, "2500", "1A3");
  addAccount(13, "1300000", "サトウ ジロウ", false, "1003");
  addOwing(7, "1500", "0007");
  addAccount(7, "7000000", "イトウ");
  // December's bills, into which the payments carry.
  addBalance(120, "2026/12/01", "4000", "1000", "0", "5000");
  addSeikyu(1120, 120, "2026/12/01", "1000");
  addBalance(7, "2026/12/01", "1500", "1000", "0", "2500");
  addSeikyu(1007, 7, "2026/12/01", "1000");
  writeSettings();
  const QString path = files_.filePath("irai.txt");
  WriteDebitRequest(path, kRequestMonth, std::nullopt);
  const DebitResultFile result = ReadDebitResultFile(bankResult(path, [](const QByteArray& r) {
    return r.mid(91, 20) == debit_file::Customer("7");
  }));
  QStringList numbers;
  for (const DebitRecord& r : result.records) numbers << r.customerNumber;
  EXPECT_EQ(numbers, QStringList({"00000000000000000007", "00000000000000000012",
                                  "00000000000000120120", "00000000000000001003"}));

  const DebitLedgerSnapshot snapshot =
      DebitLedgerSnapshot::Read(*db_, kRequestMonth, kRequestDate, CustomerNumberRule{});
  const QList<DebitPreviewRow> preview = BuildDebitPreview(result.records, snapshot);
  QStringList shown;
  DebitImportPlan plan{kRequestMonth, kRequestDate, CustomerNumberRule{}, result.records, {}};
  for (int i = 0; i < preview.size(); ++i) {
    shown << PreviewText(preview[i]);
    if (preview[i].action == DebitAction::Import)
      plan.ticked << DebitImportPlan::Row{i, DebitAction::Import, preview[i].patient->patientId, false};
  }
  EXPECT_EQ(shown, QStringList({"0007 振替不能 資金不足", "0012 取込", "0120 取込", "1A3 取込"}));
  Progress progress;
  EXPECT_EQ(ImportDebitPayments(*db_, plan, progress), Money::fromYen(9500));

  EXPECT_EQ(rows("SELECT patient_id, claim_date, nyukin_date, kingaku, remarks FROM nyukin"
                 " ORDER BY patient_id"),
            QList<QStringList>({{"12", "2026/11/01", "2026/11/27", "3000", "口座振替"},
                                {"13", "2026/11/01", "2026/11/27", "2500", "口座振替"},
                                {"120", "2026/11/01", "2026/11/27", "4000", "口座振替"}}));
  EXPECT_EQ(rows("SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                 " ORDER BY patient_id, claim_date"),
            QList<QStringList>({{"7", "2026/11/01", "0", "1500", "0", "1500"},
                                {"7", "2026/12/01", "1500", "1000", "0", "2500"},
                                {"12", "2026/11/01", "0", "3000", "3000", "0"},
                                {"13", "2026/11/01", "0", "2500", "2500", "0"},
                                {"120", "2026/11/01", "0", "4000", "4000", "0"},
                                {"120", "2026/12/01", "0", "1000", "0", "1000"}}));
}

// A number is looked up in the request logged for the debit date first, then
// in the accounts' 顧客番号, then among the codes by the rule; the first place
// that names anyone decides, and several patients there name nobody.
TEST_F(DebitRequestTest, TheLoggedRequestDecidesBeforeTheAccountsAndTheAccountsBeforeTheCodes) {
  const QList<std::pair<int, QString>> patients = {
      {1, "0001"}, {2, "0002"}, {3, "0003"},  {4, "0033"},  {5, "0120"},  {6, "120120"}, {7, "0077"},
      {8, "77"},   {9, "0009"}, {10, "0010"}, {11, "0011"}, {12, "0012"}, {13, "0013"},  {14, "990"}};
  for (const auto& [id, code] : patients) addPatient({.id = id, .code = code});
  addAccount(2, "1234567", "ﾆ", false, "700");
  addAccount(5, "1234567", "ｺﾞ", false, "120120");
  addAccount(7, "1234567", "ﾅﾅ");  // no 顧客番号: the code
  addAccount(9, "1234567", "ｷﾕｳ", false, "900");
  addAccount(11, "1234567", "ｼﾞﾕｳｲﾁ", false, "1100");
  addAccount(12, "1234567", "ｼﾞﾕｳﾆ", false, "1100");
  // The request logged for the date; patient 99 is no longer listed.
  const PatientAccount requested = {.bankCode = "0009", .branchCode = "123", .accountType = "1",
                                    .accountNumber = "1234567", .holderName = "ｲﾗｲ"};
  QList<DebitRequestRow> logged;
  for (const auto& [id, number] : QList<std::pair<int, QString>>{
           {1, "700"}, {3, "33"}, {9, "900"}, {10, "0900"}, {11, "1100"}, {99, "990"}})
    logged << requestRow(id, requested, number, '0');
  logRequest(kRequestMonth, kRequestDate, logged, "irai.txt");

  const DebitLedgerSnapshot snapshot =
      DebitLedgerSnapshot::Read(*db_, kRequestMonth, kRequestDate, CustomerNumberRule{});
  const struct {
    const char* number;  // zero-filled to 20 unless it has 20 characters
    const char* shown;
  } cases[] = {
      {"700", "0001 取込"},                                 // the log before an account
      {"33", "0003 取込"},                                  // the log before a code (0033)
      {"1100", "0011 取込"},                                // the log settles two accounts
      {"900", "- 該当なし 重複（2名）"},                    // two in the log; 9's account does not count
      {"990", "- 該当なし"},                                // the log names a patient gone: not code 990
      {"120120", "0120 取込 依頼していない利用者"},          // an account before a code (120120)
      {"120120              ", "0120 取込 依頼していない利用者"},  // padded with blanks
      {"77", "0077 取込 依頼していない利用者"},              // an account's code settles two codes
      {"13", "0013 取込 依頼していない利用者"},              // the code by the rule
      {"4242", "- 該当なし"},
  };
  for (const auto& c : cases) {
    const QByteArray number = QByteArray(c.number).rightJustified(20, '0');
    const QList<DebitPreviewRow> preview =
        BuildDebitPreview({ResultRecord(number, 1000, "1234567")}, snapshot);
    EXPECT_EQ(PreviewText(preview.first()), QString::fromUtf8(c.shown)) << c.number;
  }
}
