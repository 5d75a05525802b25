// 口座情報 on a real database: the account shown with the bank and branch
// names beside the codes, a ゆうちょ account typed as 記号 and 番号, a code the
// bank table does not know asked about once, a refused field, the bank
// table's version or why it could not be read, and the way in from the
// balance list's patient row and from 口座振替.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "accessibility_check.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/accounts/zengin_table.h"
#include "ledger/schema/program_tables.h"
#include "screen_ledger_fixture.h"
#include "program_folder.h"
#include "grid/list_grid.h"
#include "screens/accounts/account_info_dialog.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/debit_import/debit_import_window.h"

class AccountInfoTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    AddMissingProgramTables(*db_);
    for (const char* table : {"HOSEIKYU_ACCOUNT", "HOSEIKYU_ACCOUNT_HISTORY"})
      exec(QString("DELETE FROM ") + table);
    addPatient({.id = 1, .code = QString("001")});
  }
};

TEST_F(AccountInfoTest, ShowsNamesBesideCodesAndStoresTheAccount) {
  AccountInfoDialog screen(1);
  EXPECT_EQ(screen.windowTitle(), "口座情報 - 001 山田　太郎");
  EXPECT_EQ(screen.historyLabel()->text(), "口座は登録されていません。");
  ASSERT_FALSE(ZenginTableVersion().isEmpty());
  EXPECT_EQ(screen.zenginTableLabel()->text(), "全銀協の一覧（zengin-code " + ZenginTableVersion() + "）");
  EXPECT_TRUE(AccessibilityProblems(&screen).isEmpty())
      << AccessibilityProblems(&screen).join('\n').toStdString();
  screen.bankField()->setText("1");
  screen.branchField()->setText("1");
  EXPECT_EQ(screen.bankNameLabel()->text(), "みずほ");
  EXPECT_EQ(screen.branchNameLabel()->text(), "東京営業部");
  screen.typeBox()->setCurrentIndex(1);
  screen.numberField()->setText("123");
  screen.holderField()->setText("やまだ　たろう");
  ASSERT_TRUE(screen.SaveAccountFields()) << platform_.messageTexts().join('\n').toStdString();
  EXPECT_TRUE(platform_.messageTexts().isEmpty());
  const std::optional<PatientAccount> stored = ReadAccount(*db_, 1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bankCode, "0001");
  EXPECT_EQ(stored->branchCode, "001");
  EXPECT_EQ(stored->accountType, "2");
  EXPECT_EQ(stored->accountNumber, "0000123");
  EXPECT_EQ(stored->holderName, "ﾔﾏﾀﾞ ﾀﾛｳ");
  EXPECT_EQ(screen.holderField()->text(), "ﾔﾏﾀﾞ ﾀﾛｳ");

  AccountInfoDialog again(1);
  EXPECT_EQ(again.numberField()->text(), "0000123");
  EXPECT_TRUE(again.historyLabel()->text().startsWith("変更履歴 1件")) << again.historyLabel()->text().toStdString();
}

TEST_F(AccountInfoTest, YuchoSymbolAndNumberBecomeBank9900) {
  AccountInfoDialog screen(1);
  screen.yuchoSymbolField()->setText("12345");
  screen.yuchoNumberField()->setText("12345671");
  screen.holderField()->setText("ﾔﾏﾀﾞ");
  ASSERT_TRUE(screen.SaveAccountFields()) << platform_.messageTexts().join('\n').toStdString();
  const PatientAccount stored = ReadAccount(*db_, 1).value();
  EXPECT_EQ(stored.bankCode, "9900");
  EXPECT_EQ(stored.branchCode, "238");
  EXPECT_EQ(stored.accountNumber, "1234567");
  EXPECT_EQ(screen.bankNameLabel()->text(), "ゆうちょ");
}

TEST_F(AccountInfoTest, AnUnknownCodeAsksOnceAndARefusedFieldSaysWhy) {
  AccountInfoDialog screen(1);
  screen.bankField()->setText("0002");
  screen.branchField()->setText("001");
  screen.numberField()->setText("1234567");
  screen.holderField()->setText("ﾔﾏﾀﾞ");
  EXPECT_EQ(screen.bankNameLabel()->text(), "（一覧にないコード）");
  platform_.answers.push_back(MsgAnswer::No);
  EXPECT_FALSE(screen.SaveAccountFields());
  ASSERT_EQ(platform_.messageTexts().size(), 1);
  EXPECT_TRUE(platform_.messageTexts()[0].contains("金融機関コード 0002")) << platform_.messageTexts()[0].toStdString();
  EXPECT_FALSE(ReadAccount(*db_, 1));
  platform_.answers.push_back(MsgAnswer::Yes);
  EXPECT_TRUE(screen.SaveAccountFields());
  // Asked once: saving the same code again does not ask.
  screen.holderField()->setText("ﾔﾏﾀﾞ ﾀﾛｳ");
  EXPECT_TRUE(screen.SaveAccountFields());
  EXPECT_EQ(platform_.messageTexts().size(), 2);
  EXPECT_EQ(ReadAccountHistory(*db_, 1).size(), 2);

  screen.holderField()->setText("山田");
  EXPECT_FALSE(screen.SaveAccountFields());
  EXPECT_TRUE(platform_.messageTexts().last().startsWith("預金者名: 「山」")) << platform_.messageTexts().last().toStdString();
}

// Without the bank table beside the program: no names, the window says which
// file it could not read, and saving asks as for a code the table lacks.
TEST_F(AccountInfoTest, WithoutTheBankTableShowsNoNamesAndNamesTheFile) {
  TempProgramFolder folder;
  scratch_->useForProgram();
  const QString problem =
      "全銀協の一覧 " + folder.filePath("zengin.tsv") + " を読めませんでした（ファイルがありません）。";
  AccountInfoDialog screen(1);
  EXPECT_EQ(screen.zenginTableLabel()->text(), problem);
  screen.bankField()->setText("0001");
  screen.branchField()->setText("001");
  screen.numberField()->setText("1234567");
  screen.holderField()->setText("ﾔﾏﾀﾞ");
  EXPECT_EQ(screen.bankNameLabel()->text(), "");
  EXPECT_EQ(screen.branchNameLabel()->text(), "");
  platform_.answers.push_back(MsgAnswer::Yes);
  EXPECT_TRUE(screen.SaveAccountFields());
  EXPECT_EQ(platform_.messageTexts(), QStringList{problem + "\nこのまま保存しますか？"});
  EXPECT_EQ(ReadAccount(*db_, 1).value().bankCode, "0001");
}

// The ways in: the balance list's patient row opens the row's patient's
// account; 口座振替 opens the selected row's, and says so when no row is.
TEST_F(AccountInfoTest, OpensFromThePatientRowAndFromTheDebitScreen) {
  addBalance(1, "2007/12/01", "0", "8000", "0", "8000");
  BalanceListWindow balanceList;
  balanceList.monthField()->setText("平成19年12月");
  balanceList.searchButton()->click();
  balanceList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&balanceList));
  QAction* action = nullptr;
  for (QAction* a : balanceList.list()->actions())
    if (a->text() == "口座情報(&K)...") action = a;
  ASSERT_NE(action, nullptr);
  balanceList.list()->setActiveCell(1, 1);
  QString title;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<AccountInfoDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    title = dialog->windowTitle();
    dialog->cancelButton()->click();
  });
  action->trigger();
  EXPECT_EQ(title, "口座情報 - 001 山田　太郎");

  DebitImportWindow debitScreen;
  EXPECT_EQ(debitScreen.accountButton()->text(), "口座情報(&K)");
  debitScreen.accountButton()->click();
  EXPECT_EQ(platform_.messageTexts(), QStringList({"口座情報を開く利用者の行を一覧で選んでください。"}));
}
