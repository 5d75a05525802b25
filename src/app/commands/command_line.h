#pragma once
// Work the program does from the command line, with no window: for an
// administrator or a nightly job.  Each command lives in a file of its own
// beside this one and is listed in command_line.cpp.

#include <optional>

// Runs the command that the arguments name and returns its exit status;
// returns nothing when the arguments name no command, so the windows open.
std::optional<int> RunCommandLine(int argc, char** argv);
