#include "db/quit_signal_veto.h"

#include <QDebug>
#include <ibase.h>
#include <mutex>

namespace {

// Asked by the library before it shuts down: a non-zero answer to its
// confirmation call cancels the shutdown.  Only a signal's shutdown is
// refused; the one at the process's exit goes ahead.
int refuseShutdownOnSignal(const int reason, const int /*mask*/, void* /*arg*/) {
  return reason == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

void KeepConnectionsOnQuitSignals() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);
    if (status[0] == 1 && status[1] != 0)
      qWarning() << "Firebird's client refused the shutdown callback; a quit signal closes"
                    " the connections before the windows store what they hold.";
  });
}
