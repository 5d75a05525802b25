#pragma once
// The program as a desktop process: SIGTERM (logout, shutdown), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed) close every window
// as its close button does, so that what a window stores on closing is
// stored, and the program ends with status 0 when its last window is gone.

// Call once, after the application object exists.  The signal handler only
// writes a byte to a pipe; Qt's event loop reads it and closes the windows.
void CloseWindowsOnQuitSignals();
