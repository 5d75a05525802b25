#pragma once
// Firebird's client library handles SIGINT and SIGTERM itself from the first
// connection on: it shuts every connection of the process, before the
// program's own handler (which it calls after its own) can store anything.
// The windowed program refuses that shutdown, so that its windows can still
// store what they hold while they close on the signal (platform/quit_signals.h).
//
// Call once, before the first connection.  Programs without windows leave
// the library's handling in place: for them Ctrl+C ends the work at once.
void KeepConnectionsOnQuitSignals();
