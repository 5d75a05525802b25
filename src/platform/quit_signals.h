#pragma once
// The program as a desktop process: SIGTERM (logout, shutdown), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed) close every window
// as its close button does, so that what a window stores on closing is
// stored, and the program ends when its windows are gone.
//
// A signal means that nobody may be there to answer: while the windows close
// on one, nothing asks and no message box appears.  Each close path stores
// what it would store on a close, keeps nothing that was never confirmed, and
// tells standard error what it did not store and why; the exit status is then
// 1 instead of 0.

#include <QString>

// Call once, after the application object exists and before the first
// database connection (Firebird's client library adds its own handling of
// SIGINT and SIGTERM at that connection; see KeepConnectionsOnQuitSignals).
// The signal handler only notes the signal and writes a byte to a pipe; Qt's
// event loop reads it and closes the windows.
void CloseWindowsOnQuitSignals();

// A quit signal has arrived: the windows are closing, or about to.
bool QuittingOnSignal();

// Writes to standard error what was not stored and why, and makes the exit
// status 1.
void ReportNotStoredOnQuit(const QString& what);

// The program's exit status: the event loop's, or 1 when something was not
// stored as the windows closed on a quit signal.
int ExitStatusAfterQuit(int eventLoopStatus);
