// The patients' accounts on the real server: the ゆうちょ rule, versions kept
// as history, the CSV file read in each encoding, and the lines it refuses
// with nothing stored; the bank table read from the program's folder.

#include <QStringEncoder>

#include "ledger/accounts/account_csv.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/accounts/zengin_table.h"
#include "ledger/schema/program_tables.h"
#include "ledger_fixture.h"
#include "program_folder.h"

namespace {

// Tries the converter under the name windows-31j first and takes Shift_JIS where Qt does not know
// that name; an encoder that is not valid could not give the CP932 bytes the encoding test needs.
QByteArray Cp932(const QString& text) {
  QStringEncoder encoder("windows-31j");
  if (!encoder.isValid()) encoder = QStringEncoder("Shift_JIS");
  return encoder.encode(text);
}

QByteArray CsvFile(const QStringList& lines) {
  return (QStringList{kAccountCsvHeader} + lines).join("\r\n").toUtf8() + "\r\n";
}

}  // namespace

// Gives each test three patients and no account. Tests read results back through the ledger's
// functions or, with count(), straight from the tables, so that a row left behind shows even where
// no function would return it.
class AccountsTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    // Has to come before the DELETEs below, which need both tables to exist.
    AddMissingProgramTables(*db_);
    // Rows of an earlier test would shift version numbers and counts: a first SaveAccount must
    // give version 1, and a refused import must leave 0 rows.
    for (const char* table : {"HOSEIKYU_ACCOUNT", "HOSEIKYU_ACCOUNT_HISTORY"})
      exec(QString("DELETE FROM ") + table);
    // The CSV cases name patients by these codes, 001 to 003. 009 stays unused, as it is the code
    // of nobody in the refusal cases.
    addPatient({.id = 1, .code = QString("001")});
    addPatient({.id = 2, .code = QString("002")});
    addPatient({.id = 3, .code = QString("003")});
  }

  // An account the ledger accepts, for tests to change one field at a time. The holder's name is
  // in full-width kana, so what is read back differs from what was set here: ﾔﾏﾀﾞ ﾀﾛｳ in
  // half-width.
  PatientAccount account(int patientId, const QString& number = "1234567") {
    PatientAccount a;
    a.patientId = patientId;
    a.bankCode = "0005";
    a.branchCode = "001";
    a.accountType = "1";
    a.accountNumber = number;
    a.holderName = "ヤマダ タロウ";
    return a;
  }

  int count(const QString& table) { return rows("SELECT COUNT(*) FROM " + table)[0][0].toInt(); }
};

TEST(YuchoAccountTest, SymbolAndNumberBecomeBranchAndAccount) {
  struct Case {
    const char* symbol;
    const char* number;
    const char* branch;   // nullptr: refused
    const char* account;
  };
  // The branch is the 記号's second and third digits followed by 8: 12345 gives 23 and 8, so 238.
  // The account is the 番号 filled to 8 digits without its last digit: 1234561 becomes 01234561,
  // then 0123456.
  const Case cases[] = {
      {"12345", "12345671", "238", "1234567"},
      {"10170", "1234561", "018", "0123456"},   // 7 digits: zero-padded first
      {"14010", "00000011", "408", "0000001"},
      {"12345", "12345670", nullptr, nullptr},  // last digit not 1
      {"22345", "12345671", nullptr, nullptr},  // 記号 starts with 1
      {"1234", "12345671", nullptr, nullptr},
      {"12345", "123456781", nullptr, nullptr},
      {"12345", "1234567A", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " " + c.number);
    if (!c.branch) {
      EXPECT_THROW(FromYuchoSymbolNumber(c.symbol, c.number), InputError);
      continue;
    }
    const YuchoAccount a = FromYuchoSymbolNumber(c.symbol, c.number);
    EXPECT_EQ(a.branchCode, c.branch);
    EXPECT_EQ(a.accountNumber, c.account);
  }
}

// SetUp has already added the tables, so they are dropped here to get a database without them.
// COUNT(*) can answer 0 only for a table that exists, which makes the count a check of both
// presence and emptiness.
TEST_F(AccountsTest, ADatabaseWithoutTheTablesGainsThemAtStart) {
  for (const char* table : {"HOSEIKYU_DEBIT_REQUEST_ROW", "HOSEIKYU_DEBIT_REQUEST",
                            "HOSEIKYU_ACCOUNT_HISTORY", "HOSEIKYU_ACCOUNT"})
    exec(QString("DROP TABLE ") + table);
  AddMissingProgramTables(*db_);
  for (const char* table : {"HOSEIKYU_ACCOUNT", "HOSEIKYU_ACCOUNT_HISTORY",
                            "HOSEIKYU_DEBIT_REQUEST", "HOSEIKYU_DEBIT_REQUEST_ROW"})
    EXPECT_EQ(count(table), 0) << table;
}

// HOSEIKYU_ACCOUNT keeps one row for a patient, the current account, while
// HOSEIKYU_ACCOUNT_HISTORY gains a row with each version.
TEST_F(AccountsTest, AChangeIsANewVersionAndTheSameAccountStoresNothing) {
  SaveAccount(account(1));
  SaveAccount(account(1));  // the same again
  std::optional<PatientAccount> stored = ReadAccount(*db_, 1);
  ASSERT_TRUE(stored);
  // Still 1 after two saves. The name is stored in half-width kana, so comparing the full-width
  // name as typed with the stored one would have seen a change and made version 2.
  EXPECT_EQ(stored->version, 1);
  EXPECT_EQ(stored->holderName, "ﾔﾏﾀﾞ ﾀﾛｳ");
  // account() sets no code; reading fills it in from the patient.
  EXPECT_EQ(stored->patientCode, "001");

  PatientAccount changed = account(1, "7654321");
  // The number, the stop and its reason change in one save, which makes one version, not three.
  changed.stopped = true;
  changed.stopReason = "解約の申出";
  SaveAccount(changed);
  stored = ReadAccount(*db_, 1);
  EXPECT_EQ(stored->version, 2);
  EXPECT_EQ(stored->accountNumber, "7654321");
  EXPECT_TRUE(stored->stopped);
  EXPECT_EQ(stored->stopReason, "解約の申出");
  const QList<PatientAccount> history = ReadAccountHistory(*db_, 1);
  ASSERT_EQ(history.size(), 2);
  // The history runs from newest to oldest and includes the current account: version 2 with
  // 7654321, then version 1 with 1234567.
  EXPECT_EQ(history[0].accountNumber, "7654321");
  EXPECT_EQ(history[1].accountNumber, "1234567");
  EXPECT_EQ(count("HOSEIKYU_ACCOUNT"), 1);
  // A patient who exists but has no account gives an empty optional, not an error.
  EXPECT_FALSE(ReadAccount(*db_, 2));
}

TEST_F(AccountsTest, ReadsUtf8WithAndWithoutBomAndCp932Alike) {
  // The two lines differ in form on purpose of coverage: 5 and 1 are filled to 0005 and 001, 普通 is
  // read as type 1, fields come bare and quoted, and lines end in CRLF and in LF. Text in the last
  // column marks the account as stopped and is the reason; an empty one leaves it active.
  const QString text = kAccountCsvHeader +
                       "\r\n001,5,1,普通,1234567,やまだ　たろう,,\r\n"
                       "002,0009,123,2,\"0000765\",\"スズキ,ハナコ\",2002,引越しのため\n";
  // "スズキ,ハナコ" holds a comma the bank refuses: the first file is spoilt.
  QString good = text;
  good.replace("\"スズキ,ハナコ\"", "\"スズキ ハナコ\"");
  // The same text as UTF-8, as UTF-8 after a byte order mark, and as CP932. The mark must not
  // stick to the header's first heading, or the header would not be recognised.
  for (const QByteArray& bytes :
       {good.toUtf8(), QByteArray("\xEF\xBB\xBF") + good.toUtf8(), Cp932(good)}) {
    const QList<PatientAccount> accounts = ReadAccountCsv(*db_, bytes);
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].patientId, 1);
    EXPECT_EQ(accounts[0].bankCode, "0005");
    EXPECT_EQ(accounts[0].branchCode, "001");
    EXPECT_EQ(accounts[0].accountType, "1");
    EXPECT_EQ(accounts[0].holderName, "ﾔﾏﾀﾞ ﾀﾛｳ");
    EXPECT_FALSE(accounts[0].stopped);
    EXPECT_EQ(accounts[1].accountNumber, "0000765");
    EXPECT_EQ(accounts[1].holderName, "ｽｽﾞｷ ﾊﾅｺ");
    EXPECT_EQ(accounts[1].customerNumber, "2002");
    EXPECT_TRUE(accounts[1].stopped);
    EXPECT_EQ(accounts[1].stopReason, "引越しのため");
  }
  // The good first account does not save the file: one refused line throws for the whole of it.
  EXPECT_THROW(ReadAccountCsv(*db_, text.toUtf8()), AccountCsvRefused);
}

TEST_F(AccountsTest, RefusesEachBadLineByNumberAndStoresNothing) {
  struct Case {
    const char* line;
    const char* reason;  // a part of the reason given
  };
  // Each line has a single fault, so exactly one refusal is expected. The length cases go one past
  // the limit: 5 digits for a bank, 8 for an account number, 21 for a customer number, and a name
  // of 31 half-width characters, where ﾀﾞ counts as two. The line with 7 fields lacks the last
  // comma; a full line has 8.
  const Case cases[] = {
      {"009,0005,001,1,1234567,ﾔﾏﾀﾞ,,", "該当する利用者がいません"},
      {",0005,001,1,1234567,ﾔﾏﾀﾞ,,", "利用者コード: 入力がありません"},
      {"002,00051,001,1,1234567,ﾔﾏﾀﾞ,,", "金融機関コード: 4桁までです"},
      {"002,0005,0A1,1,1234567,ﾔﾏﾀﾞ,,", "支店コード: 半角数字"},
      {"002,0005,001,3,1234567,ﾔﾏﾀﾞ,,", "預金種目"},
      {"002,0005,001,1,12345678,ﾔﾏﾀﾞ,,", "口座番号: 7桁までです"},
      {"002,0005,001,1,,ﾔﾏﾀﾞ,,", "口座番号: 入力がありません"},
      {"002,0005,001,1,1234567,山田,,", "預金者名: 「山」"},
      {"002,0005,001,1,1234567,,,", "預金者名: 入力がありません"},
      {"002,0005,001,1,1234567,ﾔﾏﾀﾞ ﾀﾛｳ ﾔﾏﾀﾞ ﾀﾛｳ ﾔﾏﾀﾞ ﾀﾛｳ ﾔﾏﾀﾞ,,", "30文字まで"},
      {"002,0005,001,1,1234567,ﾔﾏﾀﾞ,123456789012345678901,", "顧客番号: 20桁まで"},
      {"002,0005,001,1,1234567,ﾔﾏﾀﾞ,A-2,", "顧客番号: 半角数字"},
      {"002,0005,001,1,1234567,ﾔﾏﾀﾞ,", "項目が7個"},
      {"001,0005,001,1,1234567,ﾔﾏﾀﾞ,,", "2行目と同じ利用者"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Line 2 is right, line 3 the case, line 4 right again.
    const QByteArray file = CsvFile({"001,0005,001,1,1234567,ﾔﾏﾀﾞ,,", QString::fromUtf8(c.line),
                                     "003,0005,001,1,1234567,ｻﾄｳ,,"});
    try {
      ImportAccountCsv(file);
      ADD_FAILURE() << "taken";
    } catch (const AccountCsvRefused& refused) {
      // ASSERT leaves the test at once, which keeps the index below from reaching into an empty
      // list.
      ASSERT_EQ(refused.refusals().size(), 1) << refused.message().toStdString();
      EXPECT_EQ(refused.refusals()[0].line, 3);
      EXPECT_TRUE(refused.refusals()[0].reason.contains(QString::fromUtf8(c.reason)))
          << refused.refusals()[0].reason.toStdString();
      EXPECT_TRUE(refused.message().contains("3行目: ")) << refused.message().toStdString();
    }
    EXPECT_EQ(count("HOSEIKYU_ACCOUNT"), 0);
    EXPECT_EQ(count("HOSEIKYU_ACCOUNT_HISTORY"), 0);
  }
}

// Bank 9900 with a 5-digit 支店コード: the 記号 and 番号 of the passbook,
// converted as 口座情報 converts them; a 番号 the rule refuses names the line.
TEST_F(AccountsTest, TakesAYuchoAccountAsItsSymbolAndNumber) {
  struct Case {
    const char* fields;  // 金融機関コード,支店コード,預金種目,口座番号
    const char* branch;  // nullptr: refused
    const char* number;  // stored; or a part of the reason
  };
  // 10120 gives 01 and 8, so 018, and 12345671 loses its last 1. 番号 11 becomes 00000011, then
  // 0000001. A branch of 3 digits is taken as converted already, and its number keeps all 7
  // digits. With bank 0005, five digits just break the ordinary limit of 3.
  const Case cases[] = {
      {"9900,10120,1,12345671", "018", "1234567"},
      {"9900,14010,普通,11", "408", "0000001"},  // zero-padded to 8 first
      {"9900,018,1,1234567", "018", "1234567"},  // given converted already
      {"9900,10120,1,12345672", nullptr,
       "口座番号（ゆうちょ銀行の番号）: 最後の桁は1です（12345672）"},
      {"9900,10120,1,1234567A", nullptr, "口座番号（ゆうちょ銀行の番号）: 8桁までの数字です"},
      {"9900,10120,1,123456781", nullptr, "口座番号（ゆうちょ銀行の番号）: 8桁までの数字です"},
      {"9900,20120,1,12345671", nullptr, "支店コード（ゆうちょ銀行の記号）: 1で始まる5桁"},
      {"0005,10120,1,1234567", nullptr, "支店コード: 3桁までです（10120）"},  // not ゆうちょ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const QByteArray file = CsvFile({"002,0005,001,1,1234567,ｽｽﾞｷ,,",
                                     QString("001,%1,ﾔﾏﾀﾞ,,").arg(QString::fromUtf8(c.fields))});
    if (c.branch) {
      const QList<PatientAccount> accounts = ReadAccountCsv(*db_, file);
      ASSERT_EQ(accounts.size(), 2);
      EXPECT_EQ(accounts[1].bankCode, "9900");
      EXPECT_EQ(accounts[1].branchCode, c.branch);
      EXPECT_EQ(accounts[1].accountNumber, c.number);
      continue;
    }
    try {
      ReadAccountCsv(*db_, file);
      ADD_FAILURE() << "taken";
    } catch (const AccountCsvRefused& refused) {
      ASSERT_EQ(refused.refusals().size(), 1) << refused.message().toStdString();
      EXPECT_EQ(refused.refusals()[0].line, 3);
      // For a refused case the number field holds part of the expected reason, not an account
      // number.
      EXPECT_TRUE(refused.refusals()[0].reason.contains(QString::fromUtf8(c.number)))
          << refused.refusals()[0].reason.toStdString();
    }
  }
}

TEST_F(AccountsTest, RefusesAFileWithoutTheHeaderOrInNoEncodingItReads) {
  EXPECT_THROW(ImportAccountCsv("001,0005,001,1,1234567,ﾔﾏﾀﾞ,,\r\n"), InputError);
  // One heading cut from 顧客番号 to 顧客 is enough for refusal.
  EXPECT_THROW(ImportAccountCsv(kAccountCsvHeader.toUtf8().replace("顧客番号", "顧客") + "\r\n"),
               InputError);
  // Bytes that are neither UTF-8 nor CP932.
  EXPECT_THROW(ImportAccountCsv(QByteArray("\x81\x20\xFF\xFE")), InputError);
  // Every line refused is listed, each by its number.
  try {
    ImportAccountCsv(CsvFile({"009,0005,001,1,1234567,ﾔﾏﾀﾞ,,", "001,0005,001,1,1234567,ﾔﾏﾀﾞ,,",
                              "002,5,1,1,1,ヲ,,"}));
    ADD_FAILURE() << "taken";
  } catch (const AccountCsvRefused& refused) {
    ASSERT_EQ(refused.refusals().size(), 2);
    EXPECT_EQ(refused.refusals()[0].line, 2);
    EXPECT_EQ(refused.refusals()[1].line, 4);
  }
  EXPECT_EQ(count("HOSEIKYU_ACCOUNT"), 0);
}

TEST_F(AccountsTest, ExportedFileImportsAsTheSameAccounts) {
  PatientAccount first = account(1);
  first.customerNumber = "1001";
  PatientAccount second = account(2, "0000001");
  second.holderName = "カ）ホロネ";
  // Stopped without a reason: the export then writes 1 in the last column, since an empty one
  // would read back as active.
  second.stopped = true;
  SaveAccount(first);
  SaveAccount(second);
  const QByteArray file = WriteAccountCsv(ReadAccounts(*db_));
  EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF" + kAccountCsvHeader.toUtf8() + "\r\n"));
  EXPECT_TRUE(file.contains("002,0005,001,1,0000001,ｶ)ﾎﾛﾈ,,1\r\n")) << file.toStdString();
  // Both tables are emptied so that the import starts from nothing and the later history count
  // covers imported versions only.
  exec("DELETE FROM HOSEIKYU_ACCOUNT");
  exec("DELETE FROM HOSEIKYU_ACCOUNT_HISTORY");
  EXPECT_EQ(ImportAccountCsv(file).accounts, 2);
  const QList<PatientAccount> again = ReadAccounts(*db_);
  ASSERT_EQ(again.size(), 2);
  EXPECT_TRUE(again[0].sameAs(ReadAccount(*db_, 1).value()));
  EXPECT_EQ(again[0].customerNumber, "1001");
  EXPECT_TRUE(again[1].stopped);
  // The same file again stores no new version.
  EXPECT_EQ(ImportAccountCsv(file).accounts, 2);
  EXPECT_EQ(count("HOSEIKYU_ACCOUNT_HISTORY"), 2);
}

TEST_F(AccountsTest, NamesBanksAndBranchesFromTheTableAndWarnsOfCodesItDoesNotKnow) {
  EXPECT_EQ(ZenginBankName("0001"), QString("みずほ"));
  EXPECT_EQ(ZenginBranchName("0001", "001"), QString("東京営業部"));
  EXPECT_EQ(ZenginBankName("9900"), QString("ゆうちょ"));
  EXPECT_FALSE(ZenginBankName("0002"));
  EXPECT_FALSE(ZenginBranchName("0001", "999"));
  EXPECT_EQ(UnknownBankCodeWarning("0001", "001"), "");
  const AccountCsvImport imported =
      ImportAccountCsv(CsvFile({"001,0001,001,1,1234567,ﾔﾏﾀﾞ,,", "002,0002,001,1,1234567,ｽｽﾞｷ,,",
                                "003,0001,999,1,1234567,ｻﾄｳ,,"}));
  EXPECT_EQ(imported.accounts, 3);  // taken all the same
  ASSERT_EQ(imported.warnings.size(), 2);
  EXPECT_TRUE(imported.warnings[0].startsWith("3行目: 金融機関コード 0002 は全銀協の一覧（zengin-code "))
      << imported.warnings[0].toStdString();
  EXPECT_TRUE(imported.warnings[1].startsWith("4行目: みずほ の支店コード 999 は"))
      << imported.warnings[1].toStdString();
  EXPECT_EQ(count("HOSEIKYU_ACCOUNT"), 3);
}

// A table file beside the program is the one looked up, as it is: another
// version, a bank the built-in data lacks.
TEST_F(AccountsTest, LooksBanksUpInTheTableFileBesideTheProgram) {
  {
    // Stands in for the program's folder until the block ends; the lookups after the block depend
    // on it being gone.
    TempProgramFolder folder;
    // The first line holds the table's version. A line with a 4-digit code is a bank, and the
    // 3-digit lines after it are that bank's branches, so 本店 belongs to 0001 and 0002 has none.
    folder.write("zengin.tsv",
                 "zengin-code\t9.9.9-test\n0001\tテスト銀行\tテストギンコウ\n001\t本店\tホンテン\n"
                 "0002\t新しい銀行\tアタラシイギンコウ\n");
    EXPECT_EQ(ZenginTablePath(), folder.filePath("zengin.tsv"));
    EXPECT_EQ(ZenginTableVersion(), "9.9.9-test");
    EXPECT_EQ(ZenginTableProblem(), "");
    EXPECT_EQ(ZenginBankName("0001"), QString("テスト銀行"));
    EXPECT_EQ(ZenginBranchKana("0001", "001"), QString("ホンテン"));
    EXPECT_EQ(ZenginBankName("0002"), QString("新しい銀行"));
    // The built table knows 9900. The file replaces that table and is not merged with it.
    EXPECT_FALSE(ZenginBankName("9900"));
    EXPECT_EQ(UnknownBankCodeWarning("0002", "001"),
              "新しい銀行 の支店コード 001 は全銀協の一覧（zengin-code 9.9.9-test）にありません。");
  }
  // The program's own folder again: the table the build put there.
  EXPECT_EQ(ZenginBankName("0001"), QString("みずほ"));
  EXPECT_FALSE(ZenginTableVersion().isEmpty());
}

// A table file that is missing or not a table: no bank is known, and the
// names are blank; the warnings name the file and the reason, once for a
// whole CSV file.
TEST_F(AccountsTest, ATableFileThatCannotBeReadKnowsNoBankAndSaysWhy) {
  const struct {
    const char* name;
    // An empty optional and an empty QByteArray are different cases: no file at all, and a file of
    // 0 bytes.
    std::optional<QByteArray> file;  // nothing: no file
    const char* reason;
  } cases[] = {
      {"no file", std::nullopt, "ファイルがありません"},
      {"empty", QByteArray(), "1行目に版がありません"},
      {"no version line", "0001\tみずほ\tミズホ\n", "1行目に版がありません"},
      {"a branch before any bank", "zengin-code\t1\n001\t本店\tホンテン\n", "2行目が一覧の行ではありません"},
      {"a line without kana", "zengin-code\t1\n0001\tみずほ\tミズホ\n001\t本店\n",
       "3行目が一覧の行ではありません"},
      {"not UTF-8", "zengin-code\t1\n0001\t\x82\xdd\t\x82\xdd\n", "UTF-8 の文字ではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that no table file is left over from the case before.
    TempProgramFolder folder;
    if (c.file) folder.write("zengin.tsv", *c.file);
    const QString problem =
        QString("全銀協の一覧 %1 を読めませんでした（%2）。").arg(folder.filePath("zengin.tsv"), c.reason);
    EXPECT_EQ(ZenginTableProblem(), problem);
    EXPECT_EQ(ZenginTableVersion(), "");
    EXPECT_FALSE(ZenginBankName("0001"));
    EXPECT_FALSE(ZenginBankKana("0001"));
    // With no table to look in, the warning is the table's problem itself; it does not claim that
    // the code is missing from the list.
    EXPECT_EQ(UnknownBankCodeWarning("0001", "001"), problem);
    EXPECT_EQ(NamesOfTypedCodes("1", "1").bank, "");
    EXPECT_EQ(NamesOfTypedCodes("1", "1").branch, "");
    QStringList warnings;
    const QList<PatientAccount> accounts = ReadAccountCsv(
        *db_, CsvFile({"001,0001,001,1,1234567,ﾔﾏﾀﾞ,,", "002,0002,001,1,1234567,ｽｽﾞｷ,,"}), &warnings);
    EXPECT_EQ(accounts.size(), 2);
    // Both lines need a lookup, yet the problem is listed once, and the two accounts are still
    // taken.
    EXPECT_EQ(warnings, QStringList{problem});
  }
}
