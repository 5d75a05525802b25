// Every window as a screen reader meets it: a frame or dialog named by its
// caption, with every field, button and grid named.  A new window is one
// more line in the table of windows.

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "accessibility_check.h"
#include "ledger_fixture.h"
#include "screens/arrears/frm_mishukin.h"
#include "screens/balance_list/frm_zandaka.h"
#include "screens/billing_detail/frm_seikyu_meisai.h"
#include "screens/billing_import/frm_horo_seikyu.h"
#include "screens/common/work_progress_dialog.h"
#include "screens/ledger_check/frm_chobo_tenken.h"
#include "screens/statements/frm_office_info.h"
#include "screens/statements/frm_medical_deduction.h"
#include "screens/statements/frm_statements.h"
#include "screens/ledger_card/frm_ledger_card.h"
#include "screens/debit_import/frm_kouza_furikae.h"

class AccessibilityTest : public LedgerTest {};

TEST_F(AccessibilityTest, EveryWindowIsANamedFrameWithNamedControls) {
  const QList<std::pair<const char*, std::function<QWidget*()>>> windows = {
      {"balance list", [] { return new FrmZandaka(); }},
      {"billing detail editor", [] { return new FrmSeikyuMeisai(); }},
      {"billing import", [] { return new FrmHoroSeikyu(); }},
      {"progress of long work",
       [] {
         static Progress progress;
         progress.setTotal(6);
         progress.setDone(1);
         return new WorkProgressDialog(nullptr, "取込中", progress);
       }},
      {"ledger check", [] { return new FrmChoboTenken(); }},
      {"statements",
       [] {
         return new FrmStatements(QDate(2026, 11, 1), {.current = 1, .currentName = "山田　太郎", .shown = {1}},
                                  false);
       }},
      {"office particulars", [] { return new FrmOfficeInfo(); }},
      {"医療費控除の設定", [] { return new FrmMedicalDeduction(); }},
      {"ledger card",
       [] {
         auto* card = new FrmLedgerCard();
         card->LoadCard(1);
         return card;
       }},
      {"arrears list and monthly summary", [] { return new FrmMishukin(); }},
      {"debit import", [] { return new FrmKouzaFurikae(); }},
  };
  addPatient({.id = 1});
  for (const auto& [what, open] : windows) {
    SCOPED_TRACE(what);
    std::unique_ptr<QWidget> window(open());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(AccessibilityProblems(window.get()), QStringList());
  }
}

// The walk itself: a bare window with a field, an arrow and a grid that
// nothing names is reported on each count.
TEST_F(AccessibilityTest, TheWalkReportsWhatAReaderCannotName) {
  QWidget window;
  window.setWindowTitle("窓");
  new QLineEdit(&window);
  (new QToolButton(&window))->setArrowType(Qt::UpArrow);
  new QTableView(&window);
  auto* hidden = new QLineEdit(&window);
  hidden->hide();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QStringList problems = AccessibilityProblems(&window);
  ASSERT_EQ(problems.size(), 4) << problems.join("\n").toStdString();
  EXPECT_TRUE(problems[0].contains("neither a frame nor a dialog"));
  EXPECT_TRUE(problems[1].contains("QLineEdit"));
  EXPECT_TRUE(problems[2].contains("QToolButton"));
  EXPECT_TRUE(problems[3].contains("QTableView"));
}
