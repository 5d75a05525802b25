// The arrears list and monthly summary screen, driven as a person does, on
// the hand-worked fixture of arrears_fixture.h.

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "arrears_fixture.h"
#include "scripted_platform.h"
#include "db/settings.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "screens/arrears/arrears_window.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/ledger_card/ledger_card_window.h"
#include "pdf_reader.h"

namespace {

// Drives the arrears window through its fields, boxes, buttons and keys, and reads the result back
// from the grids, the chart, the status text, saved workbooks and printed pages. The fixture fills
// the ledger before the window is made, and most tests then load November 2026, whose figures are
// worked by hand. Message boxes, save names and print previews go through the scripted platform,
// so answers have to be set before the button is pressed. Modal windows are read and closed by a
// timer that runs inside their own event loop.
const QDate kNovember(2026, 11, 1);

class ArrearsScreenTest : public ArrearsTest {
 protected:
  // Declared before screen_ and so destroyed after it: the scripted answers are there for as long
  // as the window is.
  ScriptedPlatform platform_;
  void SetUp() override {
    ArrearsTest::SetUp();
    fillArrearsFixture();
    screen_ = std::make_unique<ArrearsWindow>();
  }

  // Calls the loading method itself; the search button has its own check in the filter test.
  void load(const QDate& month) {
    screen_->monthField()->setText(month.toString("yyyy/MM/dd"));
    screen_->LoadArrears();
  }

  ListGrid& list() { return *screen_->list(); }
  ListGrid& summary() { return *screen_->summaryList(); }

  // Grid rows count from 1, and the totals row is included, which is why the expected columns end
  // in 合計.
  QStringList column(ListGrid& grid, const QString& id) {
    QStringList values;
    for (int row = 1; row <= grid.maxRows(); ++row) values << GetCellTextByID(grid, id, row);
    return values;
  }
  QStringList row(int gridRow, const QStringList& ids) {
    QStringList values;
    for (const QString& id : ids) values << GetCellTextByID(list(), id, gridRow);
    return values;
  }

  // Runs `gesture` and returns the code on each ledger card it opened,
  // closing the card.
  QStringList cardsOpenedBy(const std::function<void()>& gesture) {
    QStringList codes;
    QTimer poll;
    poll.setInterval(10);
    // An open card blocks the gesture in its modal loop, where this timer still fires. Rejecting
    // the card ends that loop and lets the gesture return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* card = qobject_cast<LedgerCardWindow*>(QApplication::activeModalWidget());
      // No modal window, or one of another kind, is left alone until a later tick.
      if (!card) return;
      codes << card->codeField()->text();
      card->reject();
    });
    poll.start();
    gesture();
    // Leaves room for about five more ticks, for a card that opens after the gesture has returned.
    // If none opens, the list stays empty.
    QTest::qWait(50);
    return codes;
  }

  std::unique_ptr<ArrearsWindow> screen_;
};

// The balance comes first, then its parts by age, which add up to it for a debtor: 8000 + 12000 +
// 5000 + 0 = 25000 for patient 001.
const QStringList kAmounts = {"balance", "thisMonth", "oneMonthAgo", "twoMonthsAgo",
                              "threeOrMoreMonthsAgo"};

}  // namespace

TEST_F(ArrearsScreenTest, ListsTheDebtorsInKanaOrderWithTheirAgesAndATotalsRow) {
  load(kNovember);
  // Every debtor, in kana order; the credit and the paid-up patient left out.
  EXPECT_EQ(column(list(), "patientCode"),
            QStringList({"001", "002", "013", "120", "007", "008", "009", "合計"}));
  EXPECT_EQ(row(1, {"patientName", "kana"}), QStringList({"加藤　一郎", "かとういちろう"}));
  EXPECT_EQ(row(1, kAmounts), QStringList({"25000", "8000", "12000", "5000", "0"}));
  EXPECT_EQ(row(2, kAmounts), QStringList({"35000", "5000", "0", "0", "30000"}));
  EXPECT_EQ(row(3, kAmounts), QStringList({"10000", "0", "4000", "0", "6000"}));
  EXPECT_EQ(row(4, kAmounts), QStringList({"7000", "0", "7000", "0", "0"}));
  EXPECT_EQ(row(5, kAmounts), QStringList({"5000", "3000", "0", "2000", "0"}));
  EXPECT_EQ(row(1, {"lastPaymentDate", "lastPayment"}), QStringList({"2026/10/25", "5000"}));
  // A patient who has not paid shows empty cells, not a zero.
  EXPECT_EQ(row(2, {"lastPaymentDate", "lastPayment"}), QStringList({"", ""}));
  // The totals keep the same sum as the rows: 16000 + 23000 + 7000 + 41500 = 87500.
  EXPECT_EQ(row(8, kAmounts), QStringList({"87500", "16000", "23000", "7000", "41500"}));
  EXPECT_EQ(row(8, {"patientName"}), QStringList({"7名"}));
  // The totals row has no patient, so code acting on a row must be ready for an empty answer.
  EXPECT_EQ(screen_->PatientOfRow(8), std::nullopt);
  EXPECT_TRUE(screen_->statusLabel()->text().contains("未収 7名 87,500円"));
  EXPECT_TRUE(screen_->windowTitle().contains("令和8年11月"));
}

TEST_F(ArrearsScreenTest, TheAgeFilterKeepsDebtsAtLeastThatOldAndTheTotalsFollow) {
  load(kNovember);
  struct Case {
    int minimumAge;
    QStringList codes;
    QString totalBalance;
  };
  // The number is used as the index in the age box. A patient is kept if any part of the debt is
  // that old, and then counts with the whole balance: at 3, patient 002 adds 35000, not just the
  // old 30000. Patient 001, with 5000 from two months ago, is kept at 2 and dropped at 3. The last
  // case returns to 0 to see the dropped rows come back.
  const Case cases[] = {
      {1, {"001", "002", "013", "120", "007", "008", "009", "合計"}, "87500"},
      {2, {"001", "002", "013", "007", "008", "009", "合計"}, "80500"},
      {3, {"002", "013", "008", "009", "合計"}, "50500"},
      {0, {"001", "002", "013", "120", "007", "008", "009", "合計"}, "87500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimumAge);
    // Changing the index is enough to filter; nothing is loaded again by the test.
    screen_->ageBox()->setCurrentIndex(c.minimumAge);
    EXPECT_EQ(column(list(), "patientCode"), c.codes);
    // The totals row moves up as patients drop out, so it is found as the last row.
    EXPECT_EQ(GetCellTextByID(list(), "balance", list().maxRows()), c.totalBalance);
  }
}

TEST_F(ArrearsScreenTest, CreditsAreListedOnRequestWithoutAges) {
  load(kNovember);
  // toggle() emits toggled but not clicked, so the list has to follow the state of the box and not
  // the click.
  screen_->creditBox()->toggle();  // as the accessibility action does
  ASSERT_EQ(column(list(), "patientCode"),
            QStringList({"001", "002", "013", "004", "120", "007", "008", "009", "合計"}));
  // A credit has no age, so these cells are empty and not zero.
  EXPECT_EQ(row(4, kAmounts), QStringList({"-3000", "", "", "", ""}));
  EXPECT_EQ(row(4, {"lastPaymentDate", "lastPayment"}), QStringList({"2026/11/02", "8000"}));
  // The credit lowers the total: 87500 - 3000 = 84500, in row 9 after eight patients.
  EXPECT_EQ(GetCellTextByID(list(), "balance", 9), "84500");
  EXPECT_TRUE(screen_->statusLabel()->text().contains("過入金 1名 -3,000円"));

  // Even with an age asked for: the box asked for the credits.
  screen_->ageBox()->setCurrentIndex(3);
  EXPECT_EQ(column(list(), "patientCode"), QStringList({"002", "013", "004", "008", "009", "合計"}));
}

TEST_F(ArrearsScreenTest, CodeAndKanaFiltersUseTheListsPatterns) {
  load(kNovember);
  struct Case {
    QString code, kana;
    QStringList codes;
  };
  // Patterns match anywhere in the text: 12 finds 120, and 0? needs a character after a zero,
  // which drops 120. # stands for a digit and brackets for one of the characters in them. Both
  // filters must match: い?ろ also fits かとういちろう of 001, but the code pattern 1#0 leaves that patient
  // out.
  const Case cases[] = {
      {"12", "", {"120", "合計"}},
      {"", "だ", {"007", "008", "合計"}},
      {"0?", "", {"001", "002", "013", "007", "008", "009", "合計"}},
      {"1#0", "い?ろ", {"120", "合計"}},
      {"", "[さす]", {"002", "013", "合計"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString() + " / " + c.kana.toStdString());
    screen_->patientCodeFilter()->setText(c.code);
    screen_->kanaFilter()->setText(c.kana);
    // Return in the kana field applies the code filter as well, so one key press covers both
    // columns of the case.
    QTest::keyClick(screen_->kanaFilter(), Qt::Key_Return);
    EXPECT_EQ(column(list(), "patientCode"), c.codes);
  }
  // 検索 reads again with the filters as typed.
  screen_->patientCodeFilter()->setText("013");
  screen_->kanaFilter()->clear();
  screen_->searchButton()->click();
  EXPECT_EQ(column(list(), "patientCode"), QStringList({"013", "合計"}));
}

TEST_F(ArrearsScreenTest, AMalformedPatternIsReportedAsOnTheBalanceListAndTheRowsStay) {
  load(kNovember);
  const QStringList before = column(list(), "patientCode");
  // A bracket that is not closed makes the pattern invalid. The error goes to the status line, and
  // the rows of the last good filter stay.
  screen_->kanaFilter()->setText("[");
  QTest::keyClick(screen_->kanaFilter(), Qt::Key_Return);
  EXPECT_EQ(column(list(), "patientCode"), before);
  EXPECT_TRUE(screen_->statusLabel()->text().startsWith("読み込み中にエラーが発生しました (エラー番号:93:"))
      << screen_->statusLabel()->text().toStdString();
  // No message box either, so typing a half-finished pattern does not interrupt the user.
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(ArrearsScreenTest, AMonthWithoutLedgerRowsShowsAnEmptyListAndSaysSo) {
  load(QDate(2020, 1, 1));
  // Not even a totals row is shown when there is nobody to total.
  EXPECT_EQ(list().maxRows(), 0);
  EXPECT_EQ(screen_->statusLabel()->text(), "令和2年1月末の未収金・過入金はありません。");
  EXPECT_EQ(summary().maxRows(), 13);  // twelve months of zeros and the totals

  // A month with only credits: an empty list until the box asks for them.
  exec("DELETE FROM zandaka WHERE patient_id<>4");
  load(kNovember);
  EXPECT_EQ(list().maxRows(), 0);
  // The wording differs from the empty month above, because here a patient exists but is held back
  // by the credit box.
  EXPECT_TRUE(screen_->statusLabel()->text().contains("条件に合う利用者はいません"));
}

TEST_F(ArrearsScreenTest, ALostConnectionSaysWhyAndKeepsThePreviousList) {
  load(kNovember);
  const QStringList before = column(list(), "patientCode");
  // The settings are shared by the whole process. They are put back straight after the load and
  // before the first ASSERT, which would leave the test early and pass the broken path on to later
  // tests.
  const DbSettings saved = dbSettings();
  dbSettings().Path = "/nonexistent/folder/gone.fdb";
  load(QDate(2026, 10, 1));
  dbSettings() = saved;

  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_TRUE(platform_.messages[0].text.startsWith("未収金の読み込み中にエラーが発生しました。"));
  EXPECT_EQ(column(list(), "patientCode"), before);
  // The month field now says October, but the list's month and the title stay with the rows still
  // shown.
  EXPECT_EQ(screen_->ListMonth(), kNovember);
  EXPECT_TRUE(screen_->windowTitle().contains("令和8年11月"));
}

TEST_F(ArrearsScreenTest, DoubleClickOrEnterOnAPatientOpensTheLedgerCard) {
  load(kNovember);
  screen_->show();
  // The cell positions used for the mouse come from the laid-out view, so the window has to be on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
  ListGrid& grid = list();
  auto centreOf = [&](int row) {
    // The model counts rows and columns from 0 and the grid from 1, hence the two subtractions.
    const QModelIndex index = grid.model()->index(row - 1, grid.colFromId("patientName") - 1);
    return grid.visualRect(index).center();
  };
  EXPECT_EQ(cardsOpenedBy([&] {
              // Qt's item views act on a double click when the press before it hit the same cell;
              // the single click supplies that press.
              QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(2));
              QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(2));
            }),
            QStringList({"002"}));
  EXPECT_EQ(cardsOpenedBy([&] {
              // The column comes before the row here; row 5 is patient 007.
              grid.setActiveCell(grid.colFromId("balance"), 5);
              QTest::keyClick(&grid, Qt::Key_Return);
            }),
            QStringList({"007"}));
  // The totals row is nobody's: Enter moves on as in any list.
  EXPECT_EQ(cardsOpenedBy([&] {
              grid.setActiveCell(grid.colFromId("balance"), grid.maxRows());
              QTest::keyClick(&grid, Qt::Key_Return);
            }),
            QStringList());
}

TEST_F(ArrearsScreenTest, TheSummaryTableAndChartShowTheMonthsFigures) {
  load(kNovember);
  // Twelve months ending with the month asked for, and the totals row.
  ASSERT_EQ(summary().maxRows(), 13);
  auto summaryRow = [&](int row) {
    QStringList values;
    for (const char* id : {"month", "billedCare", "billedSelfPay", "billedOther", "billed", "paid",
                           "outstanding", "credits", "debtors"})
      values << GetCellTextByID(summary(), id, row);
    return values;
  };
  // Nothing was billed this month, so the 1500 is debt carried in from before the twelve months.
  EXPECT_EQ(summaryRow(1), QStringList({"令和7年12月", "0", "0", "0", "0", "0", "1500", "0", "1"}));
  EXPECT_EQ(summaryRow(11), QStringList({"令和8年10月", "25000", "10000", "0", "35000", "18000",
                                         "43500", "-3000", "6"}));
  // The last month agrees with the arrears list: 87500 owed by 7 debtors. Credits stand in a
  // column of their own and are not taken off the outstanding amount.
  EXPECT_EQ(summaryRow(12), QStringList({"令和8年11月", "6000", "5000", "3000", "14000", "0",
                                         "87500", "-3000", "7"}));
  // Billing and payments are added up over the months, 16000 + 12000 + 35000 + 14000 = 77000
  // billed. Month-end balances are not sums of one another, so those cells stay empty.
  EXPECT_EQ(summaryRow(13), QStringList({"合計", "57000", "17000", "3000", "77000", "28000", "",
                                         "", ""}));

  QChart* chart = screen_->summaryChart();
  QBarSeries* bars = nullptr;
  QLineSeries* line = nullptr;
  // Found by type, so the test does not depend on the order in which the series were added.
  for (QAbstractSeries* series : chart->series()) {
    if (auto* b = qobject_cast<QBarSeries*>(series)) bars = b;
    if (auto* l = qobject_cast<QLineSeries*>(series)) line = l;
  }
  ASSERT_NE(bars, nullptr);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(bars->count(), 2);
  EXPECT_EQ(bars->barSets()[0]->label(), "請求額");
  EXPECT_EQ(bars->barSets()[1]->label(), "入金額");
  EXPECT_EQ(line->name(), "月末未収残高");
  const double billed[] = {0, 0, 0, 0, 0, 0, 0, 0, 16000, 12000, 35000, 14000};
  const double paid[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 18000, 0};
  const double outstanding[] = {1500, 1500, 1500, 1500, 1500, 1500,
                                5500, 5500, 21500, 23500, 43500, 87500};
  // Checked before the loop, so that the loop reads twelve points that exist.
  ASSERT_EQ(bars->barSets()[0]->count(), 12);
  ASSERT_EQ(line->count(), 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bars->barSets()[0]->at(i), billed[i]);
    EXPECT_EQ(bars->barSets()[1]->at(i), paid[i]);
    // The line's x is the month's place from 0 to 11, which sets each point over the bars with the
    // same index.
    EXPECT_EQ(line->at(i), QPointF(i, outstanding[i]));
  }

  // A second load replaces the series rather than adding to them.
  load(QDate(2026, 10, 1));
  EXPECT_EQ(chart->series().size(), 2);
  EXPECT_EQ(GetCellTextByID(summary(), "month", 12), "令和8年10月");
}

TEST_F(ArrearsScreenTest, ExcelSaveWritesTheTabShown) {
  QTemporaryDir dir;
  load(kNovember);
  // Given without an extension: the saved name reported below has .xls added. The second name
  // already has it and is read back unchanged.
  platform_.saveAnswers.push_back(dir.filePath("arrears"));
  screen_->exportButton()->click();
  // The same button saves whichever tab is in front, so the tab is changed between the two clicks.
  screen_->tabs()->setCurrentIndex(1);
  platform_.saveAnswers.push_back(dir.filePath("summary.xls"));
  screen_->exportButton()->click();
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(platform_.messages[0].text, dir.filePath("arrears.xls") + " というファイル名で保存しました。");

  // Reads the workbook back with a separate script, which gives each cell as its type, value and
  // number format. The first index is the row, with the header at 0.
  auto cells = [](const QString& path) {
    QProcess reader;
    reader.start("/usr/bin/python3", {HOSEIKYU_SOURCE_DIR "/tests/grid/read_xls.py", path});
    reader.waitForFinished(120000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput())
        .object()["sheets"][0]["cells"].toArray();
  };
  const QJsonArray arrears = cells(dir.filePath("arrears.xls"));
  ASSERT_EQ(arrears.size(), 9);  // the header, seven patients, the totals
  // The code is stored as text, which keeps the leading zeros of 001; amounts are real numbers
  // with a format.
  EXPECT_EQ(arrears[1][1], QJsonArray({"text", "001", "@"}));
  EXPECT_EQ(arrears[8][4], QJsonArray({"number", 87500.0, "#,##0"}));
  const QJsonArray months = cells(dir.filePath("summary.xls"));
  // The header, twelve months and the totals, which puts November in row 12, with the outstanding
  // amount in column 6.
  ASSERT_EQ(months.size(), 14);
  EXPECT_EQ(months[12][6], QJsonArray({"number", 87500.0, "#,##0"}));
}

TEST_F(ArrearsScreenTest, OpensFromTheBalanceListForTheListsMonth) {
  BalanceListWindow balanceList;
  balanceList.monthField()->setText("2026/11/01");
  balanceList.LoadBalanceList();
  balanceList.monthField()->setText("2026/10/01");  // typed, not searched: the list stays November

  QPushButton* button = balanceList.arrearsButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "未収金(&A)");
  QDate shownMonth;
  QStringList shownCodes;
  QTimer poll;
  poll.setInterval(10);
  // The click further down blocks until the arrears window closes, so its month and codes are
  // copied here, inside its modal loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* arrears = qobject_cast<ArrearsWindow*>(QApplication::activeModalWidget());
    if (!arrears) return;
    // Stopped before the key press, so that no further tick acts on a window that is closing.
    poll.stop();
    shownMonth = arrears->ListMonth();
    shownCodes = column(*arrears->list(), "patientCode");
    // Escape closes the window and lets the blocked click return.
    QTest::keyClick(arrears, Qt::Key_Escape);
  });
  poll.start();
  button->click();
  EXPECT_EQ(shownMonth, kNovember);
  // Seven debtors and the totals row.
  EXPECT_EQ(shownCodes.size(), 8);
}

TEST_F(ArrearsScreenTest, PrintsTheListOrTheSummaryWithItsChart) {
  QTemporaryDir dir;
  load(kNovember);
  // The path must be set before the button is pressed, since the scripted preview writes its PDF
  // there.
  platform_.previewPdf = dir.filePath("list.pdf");
  screen_->printButton()->click();
  const QStringList listPages = pdf_reader::PageTexts(dir.filePath("list.pdf"));
  ASSERT_EQ(listPages.size(), 1);
  const QString list = listPages[0];
  EXPECT_TRUE(list.contains("未収金一覧"));
  EXPECT_TRUE(list.contains("令和8年11月末"));
  EXPECT_TRUE(list.contains("3か月以上前"));
  EXPECT_TRUE(list.contains("加藤"));
  EXPECT_TRUE(list.contains("2026/10/25"));
  EXPECT_TRUE(list.contains("87,500")) << list.toStdString();
  EXPECT_TRUE(list.contains("41,500"));

  screen_->tabs()->setCurrentIndex(1);
  platform_.previewPdf = dir.filePath("summary.pdf");
  screen_->printButton()->click();
  // Pages are joined, so the table and the chart may fall on different pages without changing the
  // checks.
  const QString summaryText = pdf_reader::PageTexts(dir.filePath("summary.pdf")).join("\f");
  EXPECT_TRUE(summaryText.contains("月次集計"));
  EXPECT_TRUE(summaryText.contains("令和7年12月"));
  EXPECT_TRUE(summaryText.contains("77,000"));
  // The chart's legend, besides the table's header.
  EXPECT_EQ(summaryText.count("月末未収残高"), 2) << summaryText.toStdString();
  EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();
}

// Paper writes an era's first year 元年: the month's end, the months of the
// summary and its chart; the screen keeps 令和1年.
TEST_F(ArrearsScreenTest, PrintWritesAnErasFirstYearGannenAndTheScreenKeepsItsForm) {
  QTemporaryDir dir;
  // May 2019 is the first month of Reiwa, so the twelve months of the summary begin in Heisei and
  // the era changes just before the last of them.
  load(QDate(2019, 5, 1));
  EXPECT_EQ(screen_->statusLabel()->text(), "令和1年5月末の未収金・過入金はありません。");
  platform_.previewPdf = dir.filePath("list.pdf");
  screen_->printButton()->click();
  const QString list = pdf_reader::PageTexts(platform_.previewPdf).join("\f");
  EXPECT_TRUE(list.contains("令和元年5月末の未収金・過入金はありません。")) << list.toStdString();

  screen_->tabs()->setCurrentIndex(1);
  // Read after the list has been printed, to see that printing leaves the screen's own form of the
  // year alone.
  EXPECT_EQ(GetCellTextByID(summary(), "month", 12), "令和1年5月");
  platform_.previewPdf = dir.filePath("summary.pdf");
  screen_->printButton()->click();
  const QString summaryText = pdf_reader::PageTexts(platform_.previewPdf).join("\f");
  for (const char* text : {"平成30年6月〜令和元年5月", "平成31年4月", "令和元年5月", "元年5月"})
    EXPECT_TRUE(summaryText.contains(text)) << text << "\n" << summaryText.toStdString();
  EXPECT_FALSE(summaryText.contains("令和1年")) << summaryText.toStdString();
  // Catches a short month label without the era's name, which the check for 令和1年 would miss.
  EXPECT_FALSE(summaryText.contains(" 1年5月")) << summaryText.toStdString();
  EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();
}
