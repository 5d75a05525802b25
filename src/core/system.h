#pragma once
// What the program needs of the machine below any window: the Firebird folder
// (a registry value on Windows) and running an outside tool.  Reached through
// system() so that tests can put a scripted stand-in in its place.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolResult {
  bool started = false;   // false when the program could not be run at all
  int exitCode = -1;      // meaningful only when started
  QString output;         // standard output and error together
};

// The registry value that names the Firebird installation folder.
extern const char kFirebirdInstanceValue[];

class System {
 public:
  virtual ~System() = default;

  // Reads one value given by its full registry-style path.  Unknown paths
  // give the empty text.
  virtual QString readRegistryValue(const QString& path);

  // Runs a program without a shell, each argument on its own, and waits for
  // it to end.  `extraEnv` is added to the process's environment.
  virtual ToolResult runTool(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& extraEnv);
};

System& system();
// Replaces the system (tests); nullptr restores the machine's own.
void setSystem(System* replacement);

// glibc gives memory back to the system as soon as the top of its heap is
// free and maps every block over 128 KB on its own.  Writing a PDF, Qt
// compresses each page through a fresh zlib stream and grows a buffer for
// it: with those defaults every page faults the same memory in again, and a
// month's statements take twice as long.  Called once at start: blocks up to
// 4 MB come from the heap, and up to 16 MB of freed heap is kept for reuse.
void KeepFreedMemoryForReuse();
