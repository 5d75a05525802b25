#include <QApplication>

#include "app/command_line.h"
#include "app/desktop_program.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = RunCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  return RunDesktopProgram(app);
}
