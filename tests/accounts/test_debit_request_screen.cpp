// The tab 依頼データ作成 of 口座振替 and the settings dialog on a real
// database: the month's rows, the left-out patients and the totals; 作成
// writes the file and logs it; without the settings it says what is missing
// and writes nothing; a debit date past is refused, one too close for the
// bank warned of, and a month requested before asked about.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include "core/bank_holidays.h"
#include "core/billing_month.h"
#include "debit_settings_fixture.h"
#include "screen_ledger_fixture.h"
#include "ledger/debit_request/debit_request_log.h"
#include "ledger/debit_request/debit_settings.h"
#include "screens/debit_request/debit_request_tab.h"
#include "screens/debit_request/debit_settings_dialog.h"

// Gives each test two patients who owe money in November 2026, of whom only the first has an
// account. Patient 1 with 8000 is therefore the one row a request can hold, and patient 2 with
// 3000 is the one left out.
class DebitRequestScreenTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    AddMissingProgramTables(*db_);
    // The request log is emptied too, so that requests() counts only what the running test wrote
    // and no earlier request brings up the question about a repeated month.
    for (const char* table : {"HOSEIKYU_ACCOUNT", "HOSEIKYU_ACCOUNT_HISTORY",
                              "HOSEIKYU_DEBIT_REQUEST", "HOSEIKYU_DEBIT_REQUEST_ROW"})
      exec(QString("DELETE FROM ") + table);
    // Without stored settings the dialog shows its defaults, and a test can check what happens
    // before any are saved.
    exec("DELETE FROM HOSEIKYU_SETTING WHERE SETTING_NAME STARTING WITH 'debit/'");
    ASSERT_TRUE(files_.isValid());
    for (int id : {1, 2}) {
      addPatient({.id = id});
      addBalance(id, "2026/11/01", "0", id == 1 ? "8000" : "3000", "0", id == 1 ? "8000" : "3000");
    }
    PatientAccount a;
    a.patientId = 1;
    a.bankCode = "0001";
    a.branchCode = "001";
    a.accountType = "1";
    a.accountNumber = "1234567";
    a.holderName = "ﾔﾏﾀﾞ ﾀﾛｳ";
    SaveAccount(a);
  }

  // Left out of SetUp because the tab's test first needs a refusal for missing settings.
  void storeSettings() { WriteDebitSettings(*db_, WritableDebitSettings()); }

  int requests() { return rows("SELECT COUNT(*) FROM HOSEIKYU_DEBIT_REQUEST")[0][0].toInt(); }

  QStringList rowTexts(QTableWidget* table) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) {
      QStringList cells;
      // A cell without an item gives an empty text, so the joined row keeps one place per column
      // and a gap shows up in the comparison.
      for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
      texts << cells.join('|');
    }
    return texts;
  }

  QTemporaryDir files_;
};

TEST_F(DebitRequestScreenTest, SettingsDialogStoresWhatTheRequestNeeds) {
  DebitSettingsDialog settings;
  EXPECT_TRUE(AccessibilityProblems(&settings).isEmpty())
      << AccessibilityProblems(&settings).join('\n').toStdString();
  // No settings are stored yet, so this is the default day; 26 is saved below to tell a stored
  // value from the default.
  EXPECT_EQ(settings.debitDayBox()->value(), 27);
  settings.consignorCodeField()->setText("123");
  EXPECT_FALSE(settings.SaveDebitSettingsFields());
  EXPECT_TRUE(platform_.messageTexts().last().startsWith("委託者コード: 10桁")) << platform_.messageTexts().last().toStdString();
  settings.consignorCodeField()->setText("0001234567");
  settings.consignorNameField()->setText("ホロネ介護");
  EXPECT_FALSE(settings.SaveDebitSettingsFields());
  // The position counts from one: ホ, ロ, ネ, then 介 as the fourth.
  EXPECT_EQ(platform_.messageTexts().last(), "委託者名: 「介」は銀行が受け付けない文字です（4文字目）。");
  settings.consignorNameField()->setText("ホロネかいご");
  settings.bankField()->setText("1");
  settings.branchField()->setText("1");
  EXPECT_EQ(settings.bankNameLabel()->text(), "みずほ");
  settings.numberField()->setText("7654321");
  settings.debitDayBox()->setValue(26);
  EXPECT_EQ(settings.leadDaysBox()->value(), 5);
  settings.leadDaysBox()->setValue(7);
  settings.crLfBox()->setChecked(false);
  EXPECT_FALSE(settings.bankNamesBox()->isChecked());
  settings.bankNamesBox()->setChecked(true);
  ASSERT_TRUE(settings.SaveDebitSettingsFields());
  const DebitSettings stored = ReadDebitSettings(*db_);
  // The name was typed in full-width kana and is stored in half-width, where ゴ takes two
  // characters, ｺ and ﾞ.
  EXPECT_EQ(stored.consignorName, "ﾎﾛﾈｶｲｺﾞ");
  EXPECT_EQ(stored.bankCode, "0001");
  EXPECT_EQ(stored.debitDay, 26);
  EXPECT_EQ(stored.leadDays, 7);
  // A newly built dialog has to read 7 from the database; the default would be 5.
  EXPECT_EQ(DebitSettingsDialog().leadDaysBox()->value(), 7);
  EXPECT_FALSE(stored.crlf);
  EXPECT_TRUE(stored.bankNames);
}

TEST_F(DebitRequestScreenTest, TheTabShowsTheMonthAndWritesTheFile) {
  // A month ahead, so that its debit date is well ahead of today; the
  // balances of November carry into it.
  const QDate today = QDate::currentDate();
  // Counting from the first of the month keeps addMonths from shortening the day, as it would from
  // the 31st into a month of 30 days.
  const QDate month = QDate(today.year(), today.month(), 1).addMonths(2);
  // Default settings serve here because none are stored yet when the tab works out its date.
  const QString debitDate = DebitDateOfMonth(month, DebitSettings{}).toString("yyyy/MM/dd");
  DebitImportWindow screen;
  // The month is typed on the window, not on the tab; the tab has to take it over when it is
  // shown.
  screen.monthField()->setText(EraMonthText(month));
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
  screen.tabs()->setCurrentWidget(screen.requestTab());
  DebitRequestTab& tab = *screen.requestTab();
  EXPECT_EQ(tab.monthField()->text(), EraMonthText(month));
  EXPECT_EQ(tab.debitDateField()->text(), debitDate);
  EXPECT_EQ(rowTexts(tab.rowsTable()),
            QStringList({"001|山田　太郎|8,000円|0001 みずほ|001 東京営業部|普通|1234567|ﾔﾏﾀﾞ ﾀﾛｳ|001|1"}));
  // Patient 2 owes money but has no account, so the 3,000 stays out of the total of 8,000 below.
  EXPECT_EQ(rowTexts(tab.leftOutTable()), QStringList({"002|山田　太郎|3,000円|口座なし"}));
  EXPECT_EQ(tab.totalsLabel()->text(), "依頼 1件 合計 8,000円　／　対象外 1名");
  EXPECT_EQ(AccessibilityProblems(&screen), QStringList());

  // Without the settings: said, nothing written.
  const QString path = files_.filePath("irai.txt");
  platform_.saveAnswers.push_back(path);
  EXPECT_FALSE(tab.WriteRequestFile());
  EXPECT_TRUE(platform_.messageTexts().last().contains("委託者コード")) << platform_.messageTexts().last().toStdString();
  EXPECT_FALSE(QFile::exists(path));
  // Drops the path if the refused call never asked for one, so that it cannot answer a later save
  // dialog.
  platform_.saveAnswers.clear();

  storeSettings();
  platform_.saveAnswers.push_back(path);
  tab.writeButton()->click();
  EXPECT_TRUE(platform_.messageTexts().last().startsWith("依頼データを作成しました（1件 8,000円、対象外 1名）。"))
      << platform_.messageTexts().last().toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // One requested patient makes four records: header, data, trailer and end. Each is 120 bytes of
  // the Zengin format plus CR LF, 488 bytes in all; another patient would add 122.
  EXPECT_EQ(file.size(), 4 * 122);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HOSEIKYU_DEBIT_REQUEST_ROW"), QList<QStringList>({{"1"}}));

  // A debit date on a bank holiday is refused with the next business day.
  tab.debitDateField()->setText("2026/11/28");
  // 28 November 2026 is a Saturday, so the message has to offer Monday the 30th.
  EXPECT_FALSE(tab.WriteRequestFile());
  EXPECT_TRUE(platform_.messageTexts().last().contains("2026/11/30")) << platform_.messageTexts().last().toStdString();
}

TEST_F(DebitRequestScreenTest, APastDateIsRefusedACloseOneWarnedOfAndAMonthRequestedBeforeAskedAbout) {
  storeSettings();
  const QDate today = QDate::currentDate();
  const QDate month(today.year(), today.month(), 1);
  DebitRequestTab tab;
  tab.ShowMonth(month);
  // Tries one write with the given debit date. Old save answers are cleared first, because a
  // refused attempt may leave its path unused and the next attempt would then write to the wrong
  // file.
  const auto writeOn = [&](const QDate& date, const QString& file) {
    tab.debitDateField()->setText(date.toString("yyyy/MM/dd"));
    platform_.saveAnswers.clear();
    platform_.saveAnswers.push_back(files_.filePath(file));
    return tab.WriteRequestFile();
  };

  // A business day before today: said, nothing asked for or written.
  const QDate past = BankBusinessDaysBefore(today, 1);
  EXPECT_FALSE(writeOn(past, "past.txt"));
  EXPECT_EQ(platform_.messages.last().buttons, MsgButtons::Ok);
  EXPECT_TRUE(platform_.messageTexts().last().startsWith("引落日 " + past.toString("yyyy/MM/dd") +
                                                          " は過ぎています"))
      << platform_.messageTexts().last().toStdString();
  // No save dialog was opened: the date is checked before the user is asked for a file.
  EXPECT_TRUE(platform_.saveInitialPaths.isEmpty());
  EXPECT_EQ(requests(), 0);

  // The next business day, closer than the 5 the bank needs: the warning
  // names the date and the day the file should have reached the bank.
  const QDate soon = NextBankBusinessDay(today.addDays(1));
  const QString soonText = soon.toString("yyyy/MM/dd");
  platform_.answers = {MsgAnswer::Cancel};
  EXPECT_FALSE(writeOn(soon, "cancelled.txt"));
  EXPECT_EQ(platform_.messages.last().buttons, MsgButtons::OkCancel);
  EXPECT_TRUE(platform_.messageTexts().last().contains("引落日 " + soonText)) << platform_.messageTexts().last().toStdString();
  EXPECT_TRUE(platform_.messageTexts().last().contains(
      BankBusinessDaysBefore(soon, 5).toString("yyyy/MM/dd") + " までに銀行に届いている必要があります"))
      << platform_.messageTexts().last().toStdString();
  EXPECT_FALSE(QFile::exists(files_.filePath("cancelled.txt")));
  platform_.answers = {MsgAnswer::Ok};
  ASSERT_TRUE(writeOn(soon, "first.txt")) << platform_.messageTexts().join('\n').toStdString();
  EXPECT_EQ(requests(), 1);

  // The month again: asked, naming the earlier request; No stores nothing.
  const std::optional<LoggedDebitRequest> earlier = LastDebitRequestOfMonth(*db_, month);
  ASSERT_TRUE(earlier);
  // The answers are used in order: Ok passes the warning about the close date, and No then
  // declines the repeated month.
  platform_.answers = {MsgAnswer::Ok, MsgAnswer::No};
  EXPECT_FALSE(writeOn(soon, "second.txt"));
  const ShownMessage question = platform_.messages.last();
  EXPECT_EQ(question.buttons, MsgButtons::YesNo);
  EXPECT_TRUE(question.text.startsWith(EraMonthText(month) + "分の依頼データは " +
                                       earlier->writtenAt.toString("yyyy/MM/dd HH:mm") +
                                       " に作成しています（引落日 " + soonText + "、1件 8,000円）。"))
      << question.text.toStdString();
  EXPECT_FALSE(QFile::exists(files_.filePath("second.txt")));
  EXPECT_EQ(requests(), 1);

  // Yes: written, and both requests stay logged.
  platform_.answers = {MsgAnswer::Ok, MsgAnswer::Yes};
  ASSERT_TRUE(writeOn(soon, "second.txt")) << platform_.messageTexts().join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(files_.filePath("second.txt")));
  // The second request is a row of its own and does not replace the first. The order by REQUEST_ID
  // makes the comparison follow the order of writing, and FILE_NAME holds the full path.
  EXPECT_EQ(rows("SELECT FILE_NAME FROM HOSEIKYU_DEBIT_REQUEST ORDER BY REQUEST_ID"),
            QList<QStringList>({{files_.filePath("first.txt")}, {files_.filePath("second.txt")}}));
}
