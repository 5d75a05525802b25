/*
 * Tries the command line first; only when that gives no status are the QApplication and windows
 * made.
 */
#include <QApplication>

#include "app/commands/command_line.h"
#include "app/desktop/desktop_program.h"
#include "core/system.h"

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();
  if (const std::optional<int> status = RunCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  return RunDesktopProgram(app);
}
