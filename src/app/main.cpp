#include <QApplication>

#include "startup/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The program runs as long as a window is open; Main opens none when the
  // database cannot be used.
  if (!Main()) return 1;
  return app.exec();
}
