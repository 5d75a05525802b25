#pragma once
// The program with its windows, once its application object exists: Qt's
// translations, the quit signals, the start-up, the event loop and the exit
// status.  main() calls it; a test runs it in a process of its own.

class QApplication;

// Returns the program's exit status: 0 after the windows closed with
// everything stored, 1 when start-up failed or a quit signal left something
// unstored.
int RunDesktopProgram(QApplication& app);
