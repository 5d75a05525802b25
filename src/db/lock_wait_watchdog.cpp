#include "db/lock_wait_watchdog.h"

#include <ibase.h>

static_assert(sizeof(isc_db_handle) == sizeof(std::uint32_t));

LockWaitWatchdog::LockWaitWatchdog(std::uint32_t attachment, std::chrono::milliseconds limit)
    : attachment_(attachment), limit_(limit), thread_([this] { watch(); }) {}

LockWaitWatchdog::~LockWaitWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void LockWaitWatchdog::arm() {
  {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + limit_;
    cancelled_ = false;
  }
  changed_.notify_one();
}

bool LockWaitWatchdog::disarm() {
  std::lock_guard lock(mutex_);
  deadline_.reset();
  if (cancelled_) withdrawCancel();
  return cancelled_;
}

// A cancel sent as the statement was ending can reach the server after the
// statement's last look for one: the server then keeps it and fails the
// connection's next statement or commit with it.  Switching cancels off and
// on again drops a kept one; both go out on the connection after the cancel.
void LockWaitWatchdog::withdrawCancel() {
  isc_db_handle handle = attachment_;
  ISC_STATUS_ARRAY status;
  fb_cancel_operation(status, &handle, fb_cancel_disable);
  fb_cancel_operation(status, &handle, fb_cancel_enable);
}

// The cancel is sent with the mutex held, so that disarm() cannot return
// while it is still on its way to a statement that has already ended.
void LockWaitWatchdog::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!deadline_) {
      changed_.wait(lock);
    } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout && deadline_ &&
               std::chrono::steady_clock::now() >= *deadline_) {
      isc_db_handle handle = attachment_;
      ISC_STATUS_ARRAY status;
      fb_cancel_operation(status, &handle, fb_cancel_raise);
      cancelled_ = true;
      deadline_.reset();
    }
  }
}
