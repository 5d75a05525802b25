// 請求書発行 driven as a person does: opened from the balance list, saved as
// PDF through the save dialog, printed through the preview, cancelled, and
// the office particulars kept through 事業所情報.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QTableWidget>

#include "accessibility_check.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "ledger/closing/ledger_close.h"
#include "pdf_reader.h"
#include "program_folder.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/common/work_progress_dialog.h"
#include "screens/statements/medical_deduction_dialog.h"
#include "screens/statements/office_info_dialog.h"
#include "screens/statements/statements_dialog.h"
#include "statements_fixture.h"

// Drives the statements screen and its settings dialogs through their own fields and buttons, then
// checks what came out: the PDF read back, the rows stored, the messages shown. SetUp gives each
// test the same month of data and stored office particulars. openScreen shows the screen directly,
// while whileModal reaches windows that block the gesture which opens them. Answers for the save
// dialog and the message boxes are queued on platform_ before a click, and what was asked and said
// is read from it afterwards, so a test that counts messages has to clear those of an earlier
// step.
class StatementsScreenTest : public StatementsTest {
 protected:
  // The base class supplies scratch_ and fillMonth, so its SetUp runs first. The office
  // particulars are stored before a test builds a window, which lets OfficeInfoDialog find them in
  // its fields.
  void SetUp() override {
    StatementsTest::SetUp();
    fillMonth();
    SaveOfficeInfo(*scratch_->open(), office());
  }

  // The screen as the balance list opens it for all five patients, the
  // current row being 上田's.
  std::unique_ptr<StatementsDialog> openScreen(bool currentOnly = false) {
    ListedPatients patients{.current = 3, .currentName = "上田　次郎", .shown = {1, 2, 3, 4, 5}};
    auto screen = std::make_unique<StatementsDialog>(QDate(2026, 11, 1), patients, currentOnly);
    screen->show();
    return screen;
  }

  // Runs `gesture`, and while the modal window of type T it opens is up,
  // `whileOpen`; then closes it unless told not to.  False when no such
  // window came up.
  template <typename T>
  bool whileModal(const std::function<void()>& gesture, const std::function<void(T&)>& whileOpen,
                  bool close = true) {
    // A modal exec() does not return to the caller until its window closes, so the timer is
    // started before the gesture and fires inside the window's own event loop. T must be a QDialog
    // for done() and carry Q_OBJECT for the cast.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
      // Nothing modal yet, or a modal window of another type: keep polling.
      if (!window) return;
      // Stopped before whileOpen runs, since that may spin an event loop of its own and a further
      // tick would enter whileOpen a second time.
      poll.stop();
      seen = true;
      whileOpen(*window);
      // whileOpen may have closed the window itself, hence the visibility check. Without done() a
      // window left open would keep the gesture from ever returning.
      if (close && window->isVisible()) window->done(QDialog::Rejected);
    });
    poll.start();
    gesture();
    // Covers a gesture that returns without blocking: at 10 ms a tick the poll gets about five
    // more chances before the answer is false.
    QTest::qWait(50);
    return seen;
  }

  TempProgramFolder folder_;  // hoseikyu.ini goes here
  // A new directory for each test, removed with its files when the fixture is destroyed.
  QTemporaryDir out_;
};

TEST_F(StatementsScreenTest, OpensFromTheListForTheCurrentRowOrEveryShownRow) {
  BalanceListWindow list;
  list.monthField()->setText("令和8年11月");
  list.searchButton()->click();
  ListGrid& grid = *list.list();
  ASSERT_EQ(grid.maxRows(), 5);
  // Narrowed to the codes that contain a 3: only 上田 (003) is shown.
  list.patientCodeFilter()->setText("3");
  list.searchButton()->click();
  ASSERT_EQ(grid.maxRows(), 1);
  // The second argument is the row, counted from 1: here the only row left by the filter, and
  // further down row 2 is 井上's.
  grid.setActiveCell(2, 1);

  QAction* action = nullptr;
  for (QAction* a : grid.actions())
    if (a->text().contains("請求書")) action = a;
  // The loop leaves action null when no menu entry matches; stopping here keeps trigger() from
  // being called on null.
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(whileModal<StatementsDialog>([&] { action->trigger(); }, [](StatementsDialog& screen) {
    EXPECT_TRUE(screen.currentOption()->isChecked());
    EXPECT_TRUE(screen.currentOption()->text().contains("上田　次郎"));
    EXPECT_TRUE(screen.shownOption()->text().contains("1 名"));
  }));

  // With the filter gone the same screen must offer 5 patients where it offered 1, so the count
  // follows the rows the list shows and not the whole month. The button also preselects the shown
  // rows, where the menu entry preselects the current one.
  list.patientCodeFilter()->clear();
  list.searchButton()->click();
  grid.setActiveCell(2, 2);
  ASSERT_NE(list.statementsButton(), nullptr);
  EXPECT_EQ(list.statementsButton()->text(), "請求書(&P)");
  EXPECT_TRUE(whileModal<StatementsDialog>([&] { list.statementsButton()->click(); },
                                        [](StatementsDialog& screen) {
                                          EXPECT_TRUE(screen.shownOption()->isChecked());
                                          EXPECT_TRUE(screen.shownOption()->text().contains("5 名"));
                                          EXPECT_TRUE(screen.currentOption()->text().contains("井上"));
                                        }));
}

TEST_F(StatementsScreenTest, SavesThePdfAndSaysHowManyPagesAndWhoWasSkipped) {
  auto screen = openScreen();
  const QString target = out_.filePath("november");
  platform_.saveAnswers = {target};  // the dialog adds .pdf
  screen->issueDateField()->setText("R8/12/24");
  screen->pdfButton()->click();

  ASSERT_EQ(platform_.saveInitialPaths.size(), 1);
  EXPECT_TRUE(platform_.saveInitialPaths[0].endsWith("請求書兼領収書_令和8年11月.pdf"));
  // The short form typed above is rewritten in full: R8/12/24 is Reiwa 8, that is 2018 + 8 = 2026.
  EXPECT_EQ(screen->issueDateField()->text(), "令和8年12月24日");
  const QStringList pages = pdf_reader::PageTexts(target + ".pdf");
  // Five patients are shown and one has neither bill nor payment, which leaves four with a page
  // each. The message below must account for both numbers.
  ASSERT_EQ(pages.size(), 4);
  EXPECT_TRUE(pages[0].contains("令和8年12月24日"));
  ASSERT_EQ(platform_.messages.size(), 1);
  const QString said = platform_.messages[0].text;
  EXPECT_TRUE(said.contains("4 名分 4 ページを保存しました")) << said.toStdString();
  EXPECT_TRUE(said.contains("請求も入金もない 1 名は発行していません")) << said.toStdString();
  EXPECT_TRUE(said.contains("GONE")) << said.toStdString();
  EXPECT_TRUE(screen->resultLabel()->text().contains("4 ページ"));

  // Only the current row's patient, receipts only.
  platform_.messages.clear();
  platform_.saveAnswers = {out_.filePath("ueda.pdf")};
  // The options are radio buttons, so checking this one releases the choice of all shown patients
  // left from the first run.
  screen->currentOption()->setChecked(true);
  screen->kindOption(StatementKind::Receipt)->setChecked(true);
  screen->pdfButton()->click();
  const QStringList receipt = pdf_reader::PageTexts(out_.filePath("ueda.pdf"));
  ASSERT_EQ(receipt.size(), 1);
  EXPECT_TRUE(receipt[0].contains("上田"));
  EXPECT_TRUE(receipt[0].contains("領収書"));
  // Told apart from the default kind, whose file name above begins with 請求書兼領収書: a receipt alone
  // must not carry the invoice's title.
  EXPECT_FALSE(receipt[0].contains("請求書"));
}

TEST_F(StatementsScreenTest, AfterTheMonthsRunItOffersToCloseTheMonth) {
  auto screen = openScreen();
  // One patient's statement at the counter is no month's run.
  platform_.saveAnswers = {out_.filePath("ueda.pdf")};
  screen->currentOption()->setChecked(true);
  screen->pdfButton()->click();
  EXPECT_FALSE(screen->closeMonthButton()->isVisible());

  platform_.saveAnswers = {out_.filePath("november.pdf")};
  screen->shownOption()->setChecked(true);
  screen->pdfButton()->click();
  ASSERT_TRUE(screen->closeMonthButton()->isVisible());
  EXPECT_EQ(screen->closeMonthButton()->text(), "令和8年11月を締める(&C)...");
  // One No is queued and the first click uses it up, so the month stays open and ClosedThrough has
  // no value. The second click finds no queued answer and goes through as Yes.
  platform_.answers = {MsgAnswer::No};
  screen->closeMonthButton()->click();
  EXPECT_EQ(ClosedThrough(*db_), std::nullopt);
  platform_.messages.clear();
  screen->closeMonthButton()->click();  // Yes
  EXPECT_EQ(ClosedThrough(*db_), QDate(2026, 11, 1));
  EXPECT_FALSE(screen->closeMonthButton()->isVisible());
  // The refused question was cleared above, which leaves exactly the second question and the
  // confirmation. The order matters for the two checks that follow.
  ASSERT_EQ(platform_.messages.size(), 2);
  EXPECT_TRUE(platform_.messages[0].text.startsWith("令和8年11月までの請求月を締めます。"));
  EXPECT_EQ(platform_.messages[1].text, "令和8年11月まで締めました。");

  // Closed already: no offer after the next run.
  platform_.saveAnswers = {out_.filePath("again.pdf")};
  screen->pdfButton()->click();
  EXPECT_FALSE(screen->closeMonthButton()->isVisible());
}

TEST_F(StatementsScreenTest, PrintsThroughThePreview) {
  auto screen = openScreen();
  // The preview's pages are written to this path, so it is set before the click and read like a
  // saved PDF.
  platform_.previewPdf = out_.filePath("preview.pdf");
  screen->kindOption(StatementKind::Invoice)->setChecked(true);
  screen->printButton()->click();
  EXPECT_EQ(platform_.previewsShown, 1);
  const QStringList pages = pdf_reader::PageTexts(platform_.previewPdf);
  ASSERT_EQ(pages.size(), 4);
  EXPECT_FALSE(pages[0].contains("領収金額"));
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_TRUE(platform_.messages[0].text.contains("4 ページを印刷しました"));
  // Printing must not ask for a file name on its way.
  EXPECT_TRUE(platform_.saveInitialPaths.isEmpty());
}

TEST_F(StatementsScreenTest, WhatCannotBeIssuedIsSaidAndNoFileIsMade) {
  auto screen = openScreen();
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* message;
  };
  // The cases share one screen and one database. The last deletes the bills and payments, which
  // the loop does not put back, so a new case belongs before it.
  const QList<Case> cases = {
      {"an issue date that is no date", [&] { screen->issueDateField()->setText("あした"); },
       "発行日が日付として読めません"},
      {"a malformed registration number",
       [&] {
         // SaveOfficeInfo stores the number as given; the refusal expected here comes from the
         // run, which reads the particulars again at the click.
         OfficeInfo malformed = office();
         malformed.registrationNumber = "T12-34";
         SaveOfficeInfo(*scratch_->open(), malformed);
       },
       "登録番号"},
      {"no patient with anything billed or paid",
       [&] {
         exec("DELETE FROM seikyu");
         exec("DELETE FROM nyukin");
       },
       "発行するページはありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_.messages.clear();
    c.prepare();
    // An answer is queued although none should be needed: a run that wrongly got as far as the
    // dialog would then write x.pdf and fail the check below.
    platform_.saveAnswers = {out_.filePath("x.pdf")};
    screen->pdfButton()->click();
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_TRUE(platform_.messages[0].text.contains(c.message))
        << platform_.messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out_.filePath("x.pdf")));
    // Puts back a readable date and a valid number, so that the next case is refused for its own
    // reason and not for the one before.
    screen->issueDateField()->setText("令和8年12月5日");
    SaveOfficeInfo(*scratch_->open(), office());
  }
  EXPECT_TRUE(platform_.saveInitialPaths.isEmpty());  // refused before the dialog
}

TEST_F(StatementsScreenTest, CancelLeavesTheEarlierFileUntouched) {
  // Enough patients for the progress dialog to come up.
  scratch_->runSql(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 100;
BEGIN
  WHILE (i < 900) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, :i, '佐藤', '花子' || :i, 'さとう', 'はなこ', DATE '1940-01-01', 2, 1);
    INSERT INTO SEIKYU VALUES (:i, :i, DATE '2026-11-01', DATE '2026-10-01', 1, 'P1', 1000 + :i, '');
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)");
  ListedPatients patients;
  // The same range as the loop in the SQL above; change both together.
  for (int id = 100; id < 900; ++id) patients.shown << id;
  StatementsDialog screen(QDate(2026, 11, 1), patients, false);
  screen.show();
  const QString target = out_.filePath("month.pdf");
  {
    // The inner block closes the file, which flushes its text to disk before the run is pointed at
    // the same path.
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  platform_.saveAnswers = {target};
  // The window is not closed by whileModal here: after the cancel button the run itself has to
  // take its progress dialog down. A false result means that the dialog never came up, and the
  // checks below would then prove nothing about cancelling.
  const bool cancelled = whileModal<WorkProgressDialog>(
      [&] { screen.pdfButton()->click(); },
      [](WorkProgressDialog& progress) { progress.cancelButton()->click(); }, false);
  EXPECT_TRUE(cancelled);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "earlier");
  // Hidden files are listed too, so a partly written temporary file left beside the target would
  // show up.
  EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"month.pdf"});
  EXPECT_TRUE(screen.resultLabel()->text().contains("中止しました"));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(StatementsScreenTest, OfficeInfoKeepsTheFieldsAndRefusesAMalformedNumber) {
  OfficeInfoDialog dialog;
  EXPECT_EQ(dialog.nameField()->text(), "ほのか介護サービス");
  EXPECT_EQ(dialog.addressField()->toPlainText(), "東京都千代田区一番町1-2-3\nほのかビル2階");

  // Four digits where the stored number has thirteen. The refused save must leave T1234567890123
  // in the database.
  dialog.registrationNumberField()->setText("Ｔ１２３４");
  EXPECT_FALSE(dialog.SaveOfficeInfoFields());
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_TRUE(platform_.messages[0].text.contains("登録番号"));
  EXPECT_EQ(LoadOfficeInfo(*scratch_->open()).registrationNumber, "T1234567890123");

  dialog.nameField()->setText("あおぞら介護");
  // Typed in full-width characters and stored in half-width ones, as the check on T9876543210987
  // shows.
  dialog.registrationNumberField()->setText("Ｔ９８７６５４３２１０９８７");
  // An emptied note has to be stored as empty and must not bring the former text back.
  dialog.footNoteField()->setPlainText("");
  EXPECT_TRUE(dialog.SaveOfficeInfoFields());
  const OfficeInfo stored = LoadOfficeInfo(*scratch_->open());
  EXPECT_EQ(stored.name, "あおぞら介護");
  EXPECT_EQ(stored.registrationNumber, "T9876543210987");
  EXPECT_EQ(stored.footNote, "");
  EXPECT_EQ(stored.bankAccounts, office().bankAccounts);
}

// 医療費控除の設定 opened from 請求書発行: a provider's class and a patient's
// plan stored for every desk; a month it cannot read is refused by name.
TEST_F(StatementsScreenTest, DeductionSettingsAreOpenedFromTheScreenAndStored) {
  auto screen = openScreen();
  EXPECT_TRUE(whileModal<MedicalDeductionDialog>(
      [&] { screen->deductionButton()->click(); },
      [&](MedicalDeductionDialog& settings) {
        EXPECT_TRUE(AccessibilityProblems(&settings).isEmpty())
            << AccessibilityProblems(&settings).join("\n").toStdString();
        QTableWidget& providers = *settings.providersTable();
        // An ASSERT that fails in here leaves only this lambda; whileModal then closes the dialog
        // and the test goes on after it.
        ASSERT_EQ(providers.rowCount(), 2);
        EXPECT_EQ(providers.item(0, MedicalDeductionDialog::kProviderId)->text(), "P1");
        settings.setProviderClass(0, ServiceClass::Welfare);
        settings.setProviderClass(1, ServiceClass::Facility);
        // The facility's 自費 counts by default.
        EXPECT_EQ(providers.item(1, MedicalDeductionDialog::kProviderSelfPay)->checkState(),
                  Qt::Checked);
        QTableWidget& patients = *settings.patientsTable();
        ASSERT_EQ(patients.rowCount(), 5);
        patients.item(0, MedicalDeductionDialog::kPlanOffice)->setText("ほのか居宅");
        // 五月 cannot be read as a month, so the save returns false and its message gives the
        // patient's code, 001. The dialog stays usable, and R8/5 is then stored as 1 May 2026.
        patients.item(0, MedicalDeductionDialog::kMedicalFrom)->setText("五月");
        EXPECT_FALSE(settings.SaveDeductionSettings());
        ASSERT_EQ(platform_.messages.size(), 1);
        EXPECT_TRUE(platform_.messages[0].text.contains("001")) << platform_.messages[0].text.toStdString();
        patients.item(0, MedicalDeductionDialog::kMedicalFrom)->setText("R8/5");
        EXPECT_TRUE(settings.SaveDeductionSettings());
      }));
  const QList<ProviderDeductionSetting> providers = ReadProviderDeductionSettings(*db_);
  EXPECT_EQ(providers[0].serviceClass, ServiceClass::Welfare);
  EXPECT_EQ(providers[1].serviceClass, ServiceClass::Facility);
  EXPECT_EQ(providers[1].selfPayCounts, true);
  const QList<CarePlanSetting> plans = ReadCarePlanSettings(*db_);
  EXPECT_EQ(plans[0].planOffice, "ほのか居宅");
  EXPECT_EQ(plans[0].medicalFrom, QDate(2026, 5, 1));
}

TEST_F(StatementsScreenTest, TheYearlyReceiptIsAKindWithAYear) {
  auto screen = openScreen();
  // The year can be edited only while the yearly kind is chosen, and it starts from the year of
  // the screen's month.
  EXPECT_FALSE(screen->yearField()->isEnabled());
  screen->yearlyOption()->setChecked(true);
  EXPECT_TRUE(screen->yearField()->isEnabled());
  EXPECT_EQ(screen->yearField()->text(), "2026");
  platform_.saveAnswers = {out_.filePath("year.pdf")};
  screen->pdfButton()->click();
  ASSERT_EQ(platform_.saveInitialPaths.size(), 1);
  EXPECT_TRUE(platform_.saveInitialPaths[0].endsWith("年間領収書_2026年.pdf"));
  const QStringList pages = pdf_reader::PageTexts(out_.filePath("year.pdf"));
  ASSERT_EQ(pages.size(), 3);  // 青木, 上田, 江藤 paid in 2026
  EXPECT_TRUE(pages[0].contains("年間領収書")) << pages[0].toStdString();
  ASSERT_FALSE(platform_.messages.isEmpty());
  // No provider has its class: the run says so, then what it wrote.
  EXPECT_TRUE(platform_.messages[0].text.contains("未設定")) << platform_.messages[0].text.toStdString();
  EXPECT_TRUE(screen->resultLabel()->text().contains("3 名分")) << screen->resultLabel()->text().toStdString();

  platform_.messages.clear();
  screen->yearField()->setText("2025");
  screen->pdfButton()->click();
  // A year without payments gives the refusal alone, without the warning about unset classes that
  // came first in the run for 2026.
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_TRUE(platform_.messages[0].text.contains("2025年中にご入金のある利用者はいません"));
}
