// Every window as a screen reader meets it: a frame or dialog named by its
// caption, with every field, button and grid named.  A new window is one
// more line in the table of windows.

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "accessibility_check.h"
#include "screen_ledger_fixture.h"
#include "screens/arrears/arrears_window.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/billing_detail/billing_detail_editor.h"
#include "screens/billing_import/billing_import_window.h"
#include "screens/closing/closing_dialog.h"
#include "screens/common/work_progress_dialog.h"
#include "screens/ledger_check/ledger_check_window.h"
#include "screens/statements/office_info_dialog.h"
#include "screens/statements/medical_deduction_dialog.h"
#include "screens/statements/statements_dialog.h"
#include "screens/ledger_card/ledger_card_window.h"
#include "screens/debit_import/debit_import_window.h"
#include "screens/journal/journal_export_dialog.h"
#include "screens/journal/journal_settings_dialog.h"

class AccessibilityTest : public ScreenLedgerTest {};

TEST_F(AccessibilityTest, EveryWindowIsANamedFrameWithNamedControls) {
  // Holds functions instead of windows, so that each window is built inside the loop, after the
  // patient has been added and when the one before is gone.
  const QList<std::pair<const char*, std::function<QWidget*()>>> windows = {
      {"balance list", [] { return new BalanceListWindow(); }},
      {"billing detail editor", [] { return new BillingDetailEditor(); }},
      {"billing import", [] { return new BillingImportWindow(); }},
      {"progress of long work",
       [] {
         // Static so that it outlives this function: the dialog is shown and walked after the
         // function has returned.
         static Progress progress;
         // A total above 0 gives the label its count line, here (1 / 6 件), so the walk meets the
         // dialog with its text complete.
         progress.setTotal(6);
         progress.setDone(1);
         return new WorkProgressDialog(nullptr, "取込中", progress);
       }},
      {"ledger check", [] { return new LedgerCheckWindow(); }},
      {"statements",
       [] {
         return new StatementsDialog(QDate(2026, 11, 1), {.current = 1, .currentName = "山田　太郎", .shown = {1}},
                                  false);
       }},
      {"office particulars", [] { return new OfficeInfoDialog(); }},
      {"医療費控除の設定", [] { return new MedicalDeductionDialog(); }},
      {"ledger card",
       [] {
         auto* card = new LedgerCardWindow();
         // Loads the patient added before the loop, so the card is walked with a patient on it.
         card->LoadCard(1);
         return card;
       }},
      {"arrears list and monthly summary", [] { return new ArrearsWindow(); }},
      {"debit import", [] { return new DebitImportWindow(); }},
      {"締め", [] { return new ClosingDialog(QDate(2026, 11, 1)); }},
      {"仕訳の書出し", [] { return new JournalExportDialog(QDate(2026, 11, 1)); }},
      {"会計ソフト連携の設定", [] { return new JournalSettingsDialog(); }},
  };
  addPatient({.id = 1});
  for (const auto& [what, open] : windows) {
    SCOPED_TRACE(what);
    // Owns the window for one pass, so it is deleted before the next one opens, also when the
    // ASSERT below leaves the test early.
    std::unique_ptr<QWidget> window(open());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Compared with an empty list instead of by size, so that a failure prints the problems
    // themselves.
    EXPECT_EQ(AccessibilityProblems(window.get()), QStringList());
  }
}

// The walk itself: a bare window with a field, an arrow and a grid that
// nothing names is reported on each count.
TEST_F(AccessibilityTest, TheWalkReportsWhatAReaderCannotName) {
  // A plain QWidget with a title: what is left to report about the window itself is its role.
  QWidget window;
  window.setWindowTitle("窓");
  new QLineEdit(&window);
  (new QToolButton(&window))->setArrowType(Qt::UpArrow);
  new QTableView(&window);
  // Also unnamed, but hidden. A reader does not meet it, so it must not add a fifth problem.
  auto* hidden = new QLineEdit(&window);
  hidden->hide();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QStringList problems = AccessibilityProblems(&window);
  // Stops here on a wrong count, because the lines below index the list up to 3.
  ASSERT_EQ(problems.size(), 4) << problems.join("\n").toStdString();
  // The window is reported first, then its controls in the order they were created.
  EXPECT_TRUE(problems[0].contains("neither a frame nor a dialog"));
  EXPECT_TRUE(problems[1].contains("QLineEdit"));
  EXPECT_TRUE(problems[2].contains("QToolButton"));
  EXPECT_TRUE(problems[3].contains("QTableView"));
}
