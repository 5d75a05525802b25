#include "platform/quit_signals.h"

#include <QApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
// Set inside the signal, so that a write already running when it arrives
// reports its failure on standard error rather than in a message box.
volatile std::sig_atomic_t g_quitSignal = 0;
bool g_somethingNotStored = false;

// Runs inside the signal: nothing but a flag and a write to the pipe is safe
// here.
void onQuitSignal(int) {
  const int savedErrno = errno;
  g_quitSignal = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
  errno = savedErrno;
}

void onSignalPipeReadable() {
  char bytes[16];
  while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  // Dialogs first, then the windows; each stores what it holds as it closes.
  QApplication::closeAllWindows();
  // Every event loop ends, a dialog's too: no window can keep the program
  // running after a signal to end it.
  QCoreApplication::exit(0);
}

}  // namespace

void CloseWindowsOnQuitSignals() {
  if (g_signalPipe[0] >= 0) return;
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    qWarning() << "No pipe for quit signals; they end the program at once.";
    return;
  }
  auto* notifier =
      new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, &onSignalPipeReadable);

  struct sigaction action = {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool QuittingOnSignal() { return g_quitSignal != 0; }

void ReportNotStoredOnQuit(const QString& what) {
  g_somethingNotStored = true;
  QString text = what;
  text.replace("\r\n", "\n");
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  std::fflush(stderr);
}

int ExitStatusAfterQuit(int eventLoopStatus) {
  return g_somethingNotStored ? 1 : eventLoopStatus;
}
