/*
 * Finds the Firebird folder, runs outside tools to their end and tunes the heap. Callers reach the
 * first two through system(), which hands out the replacement if one is set and otherwise one
 * shared System.
 */
#include "core/system.h"

#include <QDir>
#include <QProcess>

#ifdef __GLIBC__
#include <malloc.h>
#endif

const char kFirebirdInstanceValue[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances\\DefaultInstance";

namespace {

// Where Debian's Firebird client lives when FIREBIRD is not set.
const char* const kFirebirdFolders[] = {
    "/usr/lib/x86_64-linux-gnu/firebird/3.0",
    "/usr/lib/aarch64-linux-gnu/firebird/3.0",
    "/opt/firebird",
};

System* g_replacement = nullptr;

}  // namespace

QString System::readRegistryValue(const QString& path) {
  if (path.compare(kFirebirdInstanceValue, Qt::CaseInsensitive) != 0) return {};
  // The environment variable wins without a check that its folder exists; after it, the first
  // existing folder in the list is taken.
  const QString fromEnvironment = qEnvironmentVariable("FIREBIRD");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  for (const char* folder : kFirebirdFolders) {
    if (QDir(folder).exists()) return folder;
  }
  return {};
}

ToolResult System::runTool(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& extraEnv) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(extraEnv);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ToolResult result;
  if (!process.waitForStarted(-1)) return result;
  result.started = true;
  // Closing the tool's input lets one that reads it see the end instead of waiting forever.
  process.closeWriteChannel();
  // -1 lifts Qt's default limit of 30 seconds, so this blocks for as long as the tool runs.
  process.waitForFinished(-1);
  result.output = QString::fromLocal8Bit(process.readAll());
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

System& system() {
  static System machine;
  return g_replacement ? *g_replacement : machine;
}

// The pointer is not owned: the replacement must outlive its use here.
void setSystem(System* replacement) { g_replacement = replacement; }

void KeepFreedMemoryForReuse() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}
