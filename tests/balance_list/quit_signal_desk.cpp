// One desk of the program in a process of its own, for the quit-signal
// tests: the program's own start-up (quit signals handled before the first
// connection), then the typing the test asks for, then "typed" on standard
// output.  The test then sends the signal and reads what the program stored,
// wrote to standard error and ended with.
//
//   quit_signal_desk FOLDER payment PATIENT_ID TEXT   types TEXT into the
//       patient's 入金額 and leaves the cell open
//   quit_signal_desk FOLDER detail PATIENT_ID TEXT    opens the billing detail
//       editor from the patient's 請求額 and changes the first amount to TEXT
//
// FOLDER is the program's folder with properity.xml and hoseikyu.ini.  A
// message box that the program would show is named on standard error as
// "modal box: ..." before it opens (and then blocks, as it would for a user).

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/desktop/desktop_program.h"
#include "db/settings.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "platform/platform.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/billing_detail/billing_detail_editor.h"

namespace {

class NoticingPlatform : public Platform {
 public:
  MsgAnswer messageBox(QWidget* parent, const QString& caption, MsgIcon icon, MsgButtons buttons,
                       const QString& text) override {
    std::fprintf(stderr, "modal box: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return Platform::messageBox(parent, caption, icon, buttons, text);
  }
};

void fail(const char* why) {
  std::fprintf(stderr, "quit_signal_desk: %s\n", why);
  std::exit(3);
}

void announceTyped() {
  std::printf("typed\n");
  std::fflush(stdout);
}

int rowOfPatient(const ListGrid& grid, int patientId) {
  for (int row = 1; row <= grid.maxRows(); ++row)
    if (GetCellTextByID(grid, "patientId", row).toInt() == patientId) return row;
  fail("the patient is not in the list");
  return 0;
}

// Types as a person does: the first key on the grid opens the editor, the
// rest goes into it.
QLineEdit* typeIntoCell(ListGrid& grid, const QString& columnId, int row, const QString& text) {
  const int col = grid.colFromId(columnId);
  grid.setActiveCell(col, row);
  grid.setFocus();
  QTest::keyClick(&grid, text[0].toLatin1());
  auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.model()->index(row - 1, col - 1)));
  if (!editor) fail("no cell editor opened");
  QTest::keyClicks(editor, text.mid(1));
  return editor;
}

BalanceListWindow& balanceList() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* list = qobject_cast<BalanceListWindow*>(widget)) return *list;
  fail("no balance list");
  std::abort();
}

void typePayment(int patientId, const QString& text) {
  ListGrid& grid = *balanceList().list();
  typeIntoCell(grid, "paid", rowOfPatient(grid, patientId), text);
  announceTyped();
}

// The editor runs modally: the change is made from inside its event loop.
void changeDetail(int patientId, const QString& text) {
  ListGrid& list = *balanceList().list();
  QTimer::singleShot(0, [text] {
    auto* editor = qobject_cast<BillingDetailEditor*>(QApplication::activeModalWidget());
    if (!editor) fail("the billing detail editor did not open");
    QLineEdit* cell = typeIntoCell(*editor->list(), "amount", 1, text);
    QTest::keyClick(cell, Qt::Key_Return);
    announceTyped();
  });
  list.setActiveCell(list.colFromId("billed"), rowOfPatient(list, patientId));
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_F2);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 5) fail("usage: quit_signal_desk FOLDER payment|detail PATIENT_ID TEXT");
  SetProgramFolder(QString::fromLocal8Bit(argv[1]));
  const QString scenario = argv[2];
  const int patientId = QString(argv[3]).toInt();
  const QString text = QString::fromLocal8Bit(argv[4]);
  NoticingPlatform noticing;
  setPlatform(&noticing);

  // Runs once the program's start-up has opened the list and its event loop
  // turns.
  QTimer::singleShot(0, [&] {
    if (scenario == "payment")
      typePayment(patientId, text);
    else if (scenario == "detail")
      changeDetail(patientId, text);
    else
      fail("unknown scenario");
  });
  return RunDesktopProgram(app);
}
