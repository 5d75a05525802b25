// 仕訳の書出し and 会計ソフト連携の設定 driven as a person does, on the
// hand-worked ledger of arrears_fixture.h: the entries shown with totals
// that tie out to the 月次集計, the warning before a period is written a
// second time, and the settings stored from the fields.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "arrears_fixture.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "ledger/journal/journal_settings.h"
#include "scripted_platform.h"
#include "screens/arrears/arrears_window.h"
#include "screens/journal/journal_export_dialog.h"
#include "screens/journal/journal_settings_dialog.h"

// Operates the journal export and settings dialogs through their fields and methods, against a
// database filled with the arrears fixture. The scripted platform stands between the dialogs and
// the user: it records the messages shown and supplies queued answers and file names, so an answer
// must be queued before the call that asks for it. The results are read from the labels, the
// written file and the database.
class JournalScreensTest : public ArrearsTest {
 protected:
  ScriptedPlatform platform_;
  void SetUp() override {
    ArrearsTest::SetUp();
    // The base SetUp has to run first, since exec() needs its database. Stored settings and export
    // records are removed so that the dialogs start from their defaults and no earlier write
    // triggers the warning.
    exec("DELETE FROM HOSEIKYU_SETTING WHERE SETTING_NAME STARTING WITH 'journal/'");
    exec("DELETE FROM HOSEIKYU_JOURNAL_EXPORT");
    fillArrearsFixture();
  }
  QTemporaryDir folder_;
};

TEST_F(JournalScreensTest, TheEntriesTieOutAndASecondWriteOfTheMonthsAsksFirst) {
  JournalExportDialog dialog(QDate(2026, 10, 1));
  dialog.lastMonthField()->setText("令和8年11月");
  dialog.ShowEntries();
  ASSERT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();
  ListGrid& list = *dialog.list();
  EXPECT_EQ(GetCellTextByID(list, "memo", 1), "令和8年10月分 介護保険利用者負担");
  EXPECT_EQ(GetCellTextByID(list, "debit", 1), "売掛金");
  // October 35,000 billed and 18,000 paid; November 14,000 billed (a
  // negative care row among them, その他 on the 15th) and nothing paid.
  EXPECT_TRUE(dialog.totalsLabel()->text().contains("売上 49,000円（月次集計の請求額 49,000円: 一致）"))
      << dialog.totalsLabel()->text().toStdString();
  EXPECT_TRUE(dialog.totalsLabel()->text().contains("入金 18,000円（月次集計の入金額 18,000円: 一致）"))
      << dialog.totalsLabel()->text().toStdString();
  // Empty because no export of these months is on record yet; after the write below it names the
  // period.
  EXPECT_TRUE(dialog.earlierLabel()->text().isEmpty());

  const QString path = folder_.filePath("journal.csv");
  platform_.saveAnswers.push_back(path);
  ASSERT_TRUE(dialog.WriteShownEntries());
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(dialog.earlierLabel()->text().contains("令和8年10月～令和8年11月分を "))
      << dialog.earlierLabel()->text().toStdString();

  // October again, now asked first; いいえ writes nothing.
  dialog.lastMonthField()->setText("令和8年10月");
  // October is just part of the period written before, and that overlap is enough to bring up the
  // question.
  dialog.ShowEntries();
  // Emptied so that the count below covers the warning alone.
  platform_.messages.clear();
  platform_.answers.push_back(MsgAnswer::No);
  EXPECT_FALSE(dialog.WriteShownEntries());
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_TRUE(platform_.messages[0].text.contains("二重に計上")) << platform_.messages[0].text.toStdString();
  EXPECT_TRUE(platform_.messages[0].text.contains("弥生会計の形式で書き出しています"))
      << platform_.messages[0].text.toStdString();
  // The one record is that of the first write; the declined one adds none.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_JOURNAL_EXPORT")[0][0], "1");
}

TEST_F(JournalScreensTest, TheSettingsAreStoredFromTheFieldsAndFollowTheProduct) {
  JournalSettingsDialog dialog;
  // The tax category offered depends on the product, so the same box reads differently once the
  // product is changed below.
  EXPECT_EQ(dialog.saleTaxBox(0)->currentText(), "非課売上");
  dialog.productBox()->setCurrentIndex(2);  // マネーフォワード
  EXPECT_EQ(dialog.saleTaxBox(0)->currentText(), "非課税売上");
  // Index 2 is stored as SaleKind::Other, and index 1 of the means fields as
  // PaymentMeans::Transfer, as the checks on the stored settings show.
  dialog.saleAccountField(2)->setText("雑収入");
  dialog.saleTaxBox(2)->setCurrentText("課税売上 10%");
  dialog.meansAccountField(1)->setText("普通預金");
  dialog.meansSubAccountField(1)->setText("ひまわり銀行");
  dialog.salesBox()->setCurrentIndex(1);
  dialog.patientSubAccountsBox()->setChecked(true);
  dialog.receivableField()->clear();
  // Without a receivable account nothing is accepted: one message, and false returned. The other
  // fields keep their contents, so filling in the account is enough for the second try.
  EXPECT_FALSE(dialog.SaveJournalSettingsFields());
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].text, "売掛金の勘定科目が設定されていません。");
  dialog.receivableField()->setText("売掛金");
  ASSERT_TRUE(dialog.SaveJournalSettingsFields());

  // Read back from the database and not from the dialog, to show that the values were really
  // written.
  const JournalSettings stored = ReadJournalSettings(*db_);
  EXPECT_EQ(stored.product, JournalProduct::MoneyForward);
  EXPECT_EQ(stored.sale(SaleKind::Other).account, "雑収入");
  EXPECT_EQ(stored.sale(SaleKind::Other).taxCategory, "課税売上 10%");
  EXPECT_EQ(stored.meansAccount(PaymentMeans::Transfer).subAccount, "ひまわり銀行");
  EXPECT_TRUE(stored.salesPerPatient);
  // This option was not touched in the dialog and keeps its default.
  EXPECT_FALSE(stored.receiptsPerPayment);
  EXPECT_TRUE(stored.patientSubAccounts);
  JournalSettingsDialog again;
  EXPECT_EQ(again.productBox()->currentIndex(), 2);
  // A category chosen by hand is loaded as stored and is not replaced by the product's own
  // default.
  EXPECT_EQ(again.saleTaxBox(2)->currentText(), "課税売上 10%");
}

TEST_F(JournalScreensTest, TheMonthlySummaryOffersTheExport) {
  ArrearsWindow window;
  EXPECT_EQ(window.journalButton()->text(), "書出し(&J)…");
}
