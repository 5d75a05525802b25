#include <QApplication>

#include "app/command_line.h"

#include "platform/qt_translations.h"
#include "platform/quit_signals.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = RunCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  // Before the first window or message box; without them Qt speaks English.
  InstallQtJapaneseTranslations();
  CloseWindowsOnQuitSignals();
  // The program runs as long as a window is open; Main opens none when the
  // database cannot be used.
  if (!Main()) return 1;
  return app.exec();
}
