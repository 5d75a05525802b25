#pragma once
// hoseikyu --statements: the month's statements as one PDF file, with no
// window, for a script or a nightly job.

// The lines --help shows for the command.
extern const char kStatementsUsage[];

// Exit status 0 when the file was written, 1 when it could not be (the reason
// on standard error), 2 for arguments that make no sense.
int RunStatementsCommand(int argc, char** argv);
