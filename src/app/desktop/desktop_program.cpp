#include "app/desktop/desktop_program.h"

#include <QApplication>

#include "db/quit_signal_veto.h"
#include "platform/qt_translations.h"
#include "platform/quit_signals.h"
#include "app/desktop/startup.h"

int RunDesktopProgram(QApplication& app) {
  // Before the first window or message box; without them Qt speaks English.
  InstallQtJapaneseTranslations();
  // Both before the first connection, which Main makes: the library's
  // handling comes in with it.
  CloseWindowsOnQuitSignals();
  KeepConnectionsOnQuitSignals();
  // The program runs as long as a window is open; Main opens none when the
  // database cannot be used.
  if (!Main()) return ExitStatusAfterQuit(1);
  // A signal during start-up closed what was open before the loop ran.
  if (QuittingOnSignal()) return ExitStatusAfterQuit(0);
  return ExitStatusAfterQuit(app.exec());
}
