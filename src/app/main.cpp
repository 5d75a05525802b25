#include <QApplication>

#include "app/commands/command_line.h"
#include "app/desktop/desktop_program.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = RunCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  return RunDesktopProgram(app);
}
