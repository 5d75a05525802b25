// The debit import screen on a real database: result files written by the
// tests, the preview of each kind of row, the import and what it stores in
// nyukin and zandaka, the same file twice, a payment already stored, files
// refused, the matching setting, another workstation in the way, the Excel
// file, and the way from and back to the balance list.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "db/settings.h"
#include "debit_file.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "screen_ledger_fixture.h"
#include "screens/accounts/account_info_dialog.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/debit_import/debit_import_window.h"

using namespace debit_file;
using namespace std::chrono_literals;

namespace {

const QString kDebitDate = "2007/12/27";

// Records 1 to 5 of the file (lines 2 to 6): a patient without a payment, a
// patient who has paid already, a debit that failed, a number that names
// nobody, a patient without any balance row.
const QList<Entry> kMonth = {
    {Customer("1"), 8700, '0', "ﾔﾏﾀﾞ ﾀﾛｳ"},
    {Customer("2"), 3000, '0', "ｽｽﾞｷ ﾊﾅｺ"},
    {Customer("3"), 5000, '1', "ｻﾄｳ ｼﾞﾛｳ"},
    {Customer("999"), 1200, '0', "ﾀﾅｶ ｲﾁﾛｳ"},
    {Customer("4"), 2000, '0', "ｲﾄｳ ｻﾌﾞﾛｳ"},
};

}  // namespace

class DebitImportTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    // The remembered folder goes to a settings folder of the test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, files_.filePath("config"));
    SetProgramFolder(files_.path());  // no hoseikyu.ini: the default rule
    for (int id = 1; id <= 4; ++id) addPatient({.id = id});
    addBalance(1, "2007/11/01", "0", "700", "0", "700");
    addBalance(1, "2007/12/01", "700", "8000", "0", "8700");
    addBalance(1, "2008/01/01", "8700", "5000", "0", "13700");
    addSeikyu(0, 1, "2007/12/01", "8000");
    addSeikyu(1, 1, "2008/01/01", "5000");
    addBalance(2, "2007/12/01", "0", "3000", "3000", "0");
    addSeikyu(2, 2, "2007/12/01", "3000");
    addNyukin(0, 2, "2007/12/01", "3000");
  }

  void TearDown() override {
    screen_.reset();
    SetProgramFolder({});
    LedgerTest::TearDown();
  }

  DebitImportWindow& openScreen(const QString& month = "平成19年12月") {
    screen_ = std::make_unique<DebitImportWindow>();
    screen_->monthField()->setText(month);
    screen_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    return *screen_;
  }

  QString writeFile(const QByteArray& bytes, const QString& name = "kekka.txt") {
    const QString path = files_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }

  // ファイル選択 with the file written and picked, then the debit date of
  // the tests typed over the one the screen took.
  void pickFile(DebitImportWindow& screen, const QByteArray& bytes, const QString& name = "kekka.txt") {
    platform_.openAnswers.push_back(writeFile(bytes, name));
    screen.openFileButton()->click();
    setDebitDate(screen, kDebitDate);
  }

  void setDebitDate(DebitImportWindow& screen, const QString& date) {
    screen.debitDateField()->setText(date);
    emit screen.debitDateField()->editingFinished();
  }

  ListGrid& grid() { return *screen_->list(); }
  QString cell(const QString& id, int row) { return GetCellTextByID(grid(), id, row); }
  QStringList column(const QString& id) {
    QStringList values;
    for (int row = 1; row <= grid().maxRows(); ++row) values << cell(id, row);
    return values;
  }

  void clickTick(int row) {
    const QModelIndex box = grid().model()->index(row - 1, grid().colFromId("tick") - 1);
    grid().scrollTo(box);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(box).center());
  }

  QList<QStringList> nyukinRows() {
    return rows("SELECT nyukin_id, patient_id, claim_date, nyukin_date, provider_id, kingaku,"
                " remarks FROM nyukin ORDER BY patient_id, nyukin_id");
  }
  QList<QStringList> zandakaRows() {
    return rows("SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                " ORDER BY patient_id, claim_date");
  }

  QTemporaryDir files_;
  std::unique_ptr<DebitImportWindow> screen_;
};

TEST_F(DebitImportTest, PreviewShowsEachRecordWithItsPatientLedgerAndAction) {
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth));

  EXPECT_EQ(screen.consignorField()->text(), "ｶ)ﾎﾛﾈｱｶｲｺﾞｻｰﾋﾞｽ");
  EXPECT_EQ(screen.debitDateField()->text(), kDebitDate);
  ASSERT_EQ(grid().maxRows(), 5);
  EXPECT_EQ(column("recordNumber"), QStringList({"2", "3", "4", "5", "6"}));
  EXPECT_EQ(column("action"), QStringList({"取込", "入金済", "振替不能", "該当なし", "取込"}));
  EXPECT_EQ(column("tick"), QStringList({"1", "0", "0", "0", "1"}));
  EXPECT_EQ(column("patientCode"), QStringList({"001", "002", "003", "", "004"}));
  EXPECT_EQ(column("patientName").first(), "山田　太郎");
  EXPECT_EQ(column("holderName").at(1), "ｽｽﾞｷ ﾊﾅｺ");
  EXPECT_EQ(column("debitAmount"), QStringList({"8700", "3000", "5000", "1200", "2000"}));
  EXPECT_EQ(column("result").at(2), "1 資金不足");
  EXPECT_EQ(column("remarks").at(2), "資金不足");
  EXPECT_EQ(column("balance"), QStringList({"8700", "0", "", "", ""}));
  EXPECT_EQ(column("paid"), QStringList({"", "3000", "", "", ""}));
  EXPECT_EQ(screen.totalsLabel()->text(),
            "取込 2件 10,700円　入金済 1件 3,000円　取込済 0件 0円　振替不能 1件 5,000円　"
            "該当なし 1件 1,200円　／　取込する行 2件 10,700円");

  // The debit date of a file without a year, with no request logged for
  // it, is the one nearest the month on the screen.
  platform_.openAnswers.push_back(writeFile(File(kMonth)));
  screen.openFileButton()->click();
  EXPECT_EQ(screen.debitDateField()->text(), "2007/12/27");
}

TEST_F(DebitImportTest, ImportStoresTheTickedRowsAsTheMonthsPaymentsAndCarriesThemForward) {
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth, true));

  screen.importButton()->click();
  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"2件（合計 10,700円）を平成19年12月分の入金として取り込みますか？",
                         "2件の入金を取り込みました（合計 10,700円）。"}));
  EXPECT_EQ(nyukinRows(), QList<QStringList>({
                              {"1", "1", "2007/12/01", "2007/12/27", "NULL", "8700", "口座振替"},
                              {"0", "2", "2007/12/01", "2007/12/01", "NULL", "3000", ""},
                              {"2", "4", "2007/12/01", "2007/12/27", "NULL", "2000", "口座振替"},
                          }));
  EXPECT_EQ(zandakaRows(), QList<QStringList>({
                               {"1", "2007/11/01", "0", "700", "0", "700"},
                               {"1", "2007/12/01", "700", "8000", "8700", "0"},
                               {"1", "2008/01/01", "0", "5000", "0", "5000"},
                               {"2", "2007/12/01", "0", "3000", "3000", "0"},
                               {"4", "2007/12/01", "0", "0", "2000", "-2000"},
                           }));
  // The list is read again: what was stored is 取込済 now.
  EXPECT_EQ(column("action"), QStringList({"取込済", "入金済", "振替不能", "該当なし", "取込済"}));
  EXPECT_EQ(column("tick"), QStringList({"0", "0", "0", "0", "0"}));
  EXPECT_EQ(column("paid").first(), "8700");
}

// The same file again, here without line ends: nothing is ticked, nothing
// can be ticked, and nothing more is stored.
TEST_F(DebitImportTest, TheSameFileTwiceStoresNothingTheSecondTime) {
  {
    DebitImportWindow& first = openScreen();
    pickFile(first, File(kMonth, true));
    first.importButton()->click();
  }
  const QList<QStringList> nyukinAfterFirst = nyukinRows();
  const QList<QStringList> zandakaAfterFirst = zandakaRows();
  platform_.messages.clear();

  DebitImportWindow& again = openScreen();
  pickFile(again, File(kMonth, false), "kekka-again.dat");
  EXPECT_EQ(column("action"), QStringList({"取込済", "入金済", "振替不能", "該当なし", "取込済"}));
  EXPECT_EQ(column("tick"), QStringList({"0", "0", "0", "0", "0"}));
  clickTick(1);
  clickTick(3);
  clickTick(4);
  EXPECT_EQ(column("tick"), QStringList({"0", "0", "0", "0", "0"}));
  again.importButton()->click();
  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"取込済の行は取り込めません。", "振替不能の行は取り込めません。",
                         "該当なしの行は取り込めません。", "取り込む行がありません。"}));
  EXPECT_EQ(nyukinRows(), nyukinAfterFirst);
  EXPECT_EQ(zandakaRows(), zandakaAfterFirst);
}

// A 入金済 row is stored only when ticked, and then replaces the payment or
// is added to it as the user answers.
TEST_F(DebitImportTest, APaymentAlreadyStoredIsReplacedOrAddedToAsTheUserAnswers) {
  addPatient({.id = 5});
  addBalance(5, "2007/12/01", "0", "4000", "1000", "3000");
  addSeikyu(3, 5, "2007/12/01", "4000");
  addNyukin(1, 5, "2007/12/01", "600");
  addNyukin(2, 5, "2007/12/01", "400");
  QList<Entry> entries = kMonth;
  entries << Entry{Customer("5"), 4000};
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(entries));
  ASSERT_EQ(cell("action", 6), "入金済");

  platform_.answers = {MsgAnswer::Cancel, MsgAnswer::No, MsgAnswer::Yes};
  clickTick(2);  // Cancel: stays unticked
  EXPECT_EQ(cell("tick", 2), "0");
  EXPECT_EQ(cell("action", 2), "入金済");
  clickTick(2);  // No: added
  EXPECT_EQ(cell("action", 2), "入金済（加算）");
  clickTick(6);  // Yes: replaced
  EXPECT_EQ(cell("action", 6), "入金済（置換）");
  EXPECT_TRUE(platform_.messages[1].text.startsWith(
      "この利用者には平成19年12月分の入金 3,000円 が登録されています。"));
  EXPECT_TRUE(platform_.messages[1].text.contains("加算する（入金額 6,000円）"));
  EXPECT_EQ(platform_.messages[1].buttons, MsgButtons::YesNoCancel);

  clickTick(1);
  clickTick(5);  // only the two 入金済 rows stay ticked
  platform_.messages.clear();
  screen.importButton()->click();
  EXPECT_EQ(platform_.messageTexts().last(), "2件の入金を取り込みました（合計 7,000円）。");
  EXPECT_EQ(rows("SELECT patient_id, kingaku, nyukin_date, remarks FROM nyukin"
                 " WHERE patient_id IN (2, 5) ORDER BY patient_id"),
            QList<QStringList>({{"2", "6000", "2007/12/27", "口座振替"},
                                {"5", "4000", "2007/12/27", "口座振替"}}));
  EXPECT_EQ(rows("SELECT patient_id, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                 " WHERE patient_id IN (2, 5) ORDER BY patient_id"),
            QList<QStringList>({{"2", "0", "3000", "6000", "-3000"},
                                {"5", "0", "4000", "4000", "0"}}));

  // The same file again: the replaced payment is this debit; the one added
  // to is not the debit's amount, so it is shown with a warning.
  pickFile(screen, File(entries), "kekka-again.txt");
  EXPECT_EQ(cell("action", 6), "取込済");
  EXPECT_EQ(cell("action", 2), "入金済");
  EXPECT_EQ(cell("tick", 2), "0");
  EXPECT_EQ(cell("remarks", 2), "この引落日の口座振替が別の金額で登録済");
}

TEST_F(DebitImportTest, ARefusedFileNamesItsLineAndFieldAndLeavesNothingBehind) {
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth));
  ASSERT_EQ(grid().maxRows(), 5);
  platform_.messages.clear();

  QList<QByteArray> records = Records(kMonth);
  records[6] = Put(records[6], 8, Digits(99999, 12));  // the trailer's total
  platform_.openAnswers.push_back(writeFile(Join(records), "bad.txt"));
  screen.openFileButton()->click();
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Error);
  EXPECT_TRUE(platform_.messages[0].text.startsWith(
      "口座振替の結果ファイルとして読めません。何も取り込んでいません。\r\n"
      "7行目（トレーラー・レコード）の合計金額（8～19桁目）: 99,999円とありますが、"))
      << platform_.messages[0].text.toStdString();
  EXPECT_EQ(grid().maxRows(), 0);
  EXPECT_EQ(screen.resultFileField()->text(), "");

  screen.importButton()->click();
  EXPECT_EQ(platform_.messageTexts().last(), "取り込む行がありません。");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM nyukin"), QList<QStringList>({{"1"}}));
}

// Codes 0012 and 12 are the same number once the zeros are gone; the ini
// can say that only the last four characters count.
TEST_F(DebitImportTest, TwoPatientsForOneNumberNameNobodyUnlessTheIniSaysHowToTell) {
  addPatient({.id = 12, .code = QString("0012")});
  addPatient({.id = 13, .code = QString("12")});
  const QList<Entry> entries = {{Customer("12"), 1500}};
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(entries));
  EXPECT_EQ(column("action"), QStringList({"該当なし"}));
  EXPECT_EQ(column("remarks"), QStringList({"重複（2名）"}));
  EXPECT_EQ(column("patientCode"), QStringList({""}));

  QFile ini(files_.filePath("hoseikyu.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[debit]\nPatientCodeFromLastCharacters=4\n");
  ini.close();
  pickFile(screen, File(entries), "kekka-4.txt");
  EXPECT_EQ(column("action"), QStringList({"取込"}));
  EXPECT_EQ(column("patientId"), QStringList({"12"}));
}

// Two debits for one patient in one file give no single amount to store.
TEST_F(DebitImportTest, APatientNamedByTwoDebitsIsNotImported) {
  const QList<Entry> entries = {{Customer("1"), 1500}, {Customer("0001"), 700}, {Customer("1"), 900, '1'}};
  openScreen();
  pickFile(*screen_, File(entries));
  EXPECT_EQ(column("action"), QStringList({"該当なし", "該当なし", "振替不能"}));
  EXPECT_EQ(column("remarks").first(), "同じ利用者の振替が複数行");
}

// Another workstation keeps the month's balance row locked: the import
// waits the lock-wait limit, gives up with the reason and stores nothing.
TEST_F(DebitImportTest, ImportGivesUpAfterTheLockWaitLimitAndStoresNothing) {
  lockWaitLimitSetting() = 1s;
  const auto restoreLimit = qScopeGuard([] { lockWaitLimitSetting() = 5s; });
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth));
  const QList<QStringList> nyukinBefore = nyukinRows();

  std::unique_ptr<Db> otherDesk = scratch_->open();
  Transaction holding(*otherDesk);
  otherDesk->exec("UPDATE zandaka SET seikyu = seikyu WHERE patient_id = 4 OR patient_id = 1");
  screen.importButton()->click();
  holding.commit();

  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[1].icon, MsgIcon::Error);
  EXPECT_EQ(platform_.messages[1].text,
            "入金を取り込めませんでした。何も取り込んでいません。\r\n"
            "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。");
  EXPECT_EQ(nyukinRows(), nyukinBefore);
  EXPECT_EQ(column("tick"), QStringList({"1", "0", "0", "0", "1"}));
}

// A payment stored on another workstation after the preview was read: the
// preview is out of date, so nothing is stored and the list is read again.
TEST_F(DebitImportTest, APaymentStoredElsewhereAfterThePreviewStopsTheImport) {
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth));
  addNyukin(7, 1, "2007/12/01", "500");
  const QList<QStringList> nyukinBefore = nyukinRows();

  screen.importButton()->click();
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_TRUE(platform_.messages[1].text.startsWith(
      "一覧を表示した後に、他の端末で入金が変わった利用者があります。何も取り込んでいません。"));
  EXPECT_EQ(nyukinRows(), nyukinBefore);
  EXPECT_EQ(cell("action", 1), "入金済");
  EXPECT_EQ(cell("paid", 1), "500");
}

TEST_F(DebitImportTest, ChangingTheMonthReadsTheLedgerOfThatMonth) {
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth));
  ASSERT_EQ(cell("balance", 1), "8700");
  screen.monthField()->setText("平成20年1月");
  emit screen.monthField()->editingFinished();
  EXPECT_EQ(cell("balance", 1), "13700");
  EXPECT_EQ(cell("action", 2), "取込");  // patient 2 paid December, not January

  screen.importButton()->click();
  EXPECT_EQ(platform_.messageTexts().first(),
            "3件（合計 13,700円）を平成20年1月分の入金として取り込みますか？");
  EXPECT_EQ(rows("SELECT claim_date FROM nyukin WHERE patient_id = 1"),
            QList<QStringList>({{"2008/01/01"}}));
}

// 口座情報 opens the account of the selected row's patient; a row whose
// number names nobody says so.
TEST_F(DebitImportTest, AccountInfoOpensTheSelectedRowsPatient) {
  addPatient({.id = 5, .familyName = "佐藤", .firstName = QString("次郎")});
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File({{Customer("999"), 1200, '0', "ﾀﾅｶ ｲﾁﾛｳ"}, {Customer("5"), 3000, '0', "ｻﾄｳ ｼﾞﾛｳ"}}));
  ASSERT_EQ(column("patientCode"), QStringList({"", "005"}));

  QString title;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<AccountInfoDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    title = dialog->windowTitle();
    dialog->cancelButton()->click();
  });
  grid().setActiveCell(1, 2);
  screen.accountButton()->click();
  EXPECT_EQ(title, "口座情報 - 005 佐藤　次郎");

  grid().setActiveCell(1, 1);
  screen.accountButton()->click();
  EXPECT_EQ(platform_.messageTexts(), QStringList({"口座情報を開く利用者の行を一覧で選んでください。"}));
}

// The preview as the office keeps it to follow up the debits that failed:
// every row with its action and result, amounts as numbers.
TEST_F(DebitImportTest, ThePreviewIsSavedAsAnExcelFile) {
  DebitImportWindow& screen = openScreen();
  pickFile(screen, File(kMonth));
  const QString path = files_.filePath("furikae.xls");
  platform_.saveAnswers.push_back(path);
  screen.exportButton()->click();
  EXPECT_EQ(platform_.messageTexts().last(), path + " というファイル名で保存しました。");

  QProcess reader;
  reader.start("/usr/bin/python3", {HOSEIKYU_SOURCE_DIR "/tests/grid/read_xls.py", path});
  reader.waitForFinished(120000);
  ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
  const QJsonArray sheets = book.value("sheets").toArray();
  ASSERT_EQ(sheets.size(), 1);
  const QJsonArray cells = sheets.at(0).toObject().value("cells").toArray();
  ASSERT_EQ(cells.size(), 6);
  const auto value = [&](int row, const QString& id) {
    return cells.at(row).toArray().at(grid().colFromId(id) - 1).toArray().at(1);
  };
  EXPECT_EQ(value(0, "action").toString(), "処理");
  EXPECT_EQ(value(3, "action").toString(), "振替不能");
  EXPECT_EQ(value(3, "result").toString(), "1 資金不足");
  EXPECT_EQ(value(3, "debitAmount").toDouble(), 5000);
  EXPECT_EQ(value(3, "patientCode").toString(), "003");
}

// The file dialog starts where the last file came from, in the next
// showing of the screen too.
TEST_F(DebitImportTest, TheFileDialogStartsInTheFolderOfTheLastFile) {
  QDir(files_.path()).mkdir("bank");
  {
    DebitImportWindow& screen = openScreen();
    pickFile(screen, File(kMonth), "bank/kekka.txt");
  }
  DebitImportWindow& next = openScreen();
  next.openFileButton()->click();
  ASSERT_EQ(platform_.openInitialPaths.size(), 2);
  EXPECT_EQ(platform_.openInitialPaths[1], files_.filePath("bank"));
}

// From the balance list's 口座振替 button to the screen with the list's
// month, an import, and back to the list showing the payments.
TEST_F(DebitImportTest, TheBalanceListOpensTheScreenAndReloadsAfterAnImport) {
  BalanceListWindow balanceList;
  balanceList.monthField()->setText("平成19年12月");
  balanceList.searchButton()->click();
  balanceList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&balanceList));
  QPushButton* button = balanceList.debitButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "口座振替(&B)");

  bool sawScreen = false;
  QTimer::singleShot(0, [&] {
    auto* screen = qobject_cast<DebitImportWindow*>(QApplication::activeModalWidget());
    if (!screen) return;
    const auto closeScreen = qScopeGuard([screen] { screen->closeButton()->click(); });
    sawScreen = true;
    EXPECT_EQ(screen->monthField()->text(), "平成19年12月");
    pickFile(*screen, File(kMonth));
    screen->importButton()->click();
  });
  button->click();

  ASSERT_TRUE(sawScreen);
  ListGrid& list = *balanceList.list();
  int row = 0;
  for (int r = 1; r <= list.maxRows(); ++r)
    if (GetCellTextByID(list, "patientId", r) == "1") row = r;
  ASSERT_GT(row, 0);
  EXPECT_EQ(GetCellTextByID(list, "paid", row), "8700");
  EXPECT_EQ(GetCellTextByID(list, "balance", row), "0");
}
