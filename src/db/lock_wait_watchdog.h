#pragma once
// Bounds how long a statement may wait for rows that another connection
// holds.  The driver begins its transactions with Firebird's defaults (wait
// without a time limit) and has no way to pass others, so a thread of our own
// watches the statement and, when the limit passes, asks the server to cancel
// the operation running on the connection.  The statement then fails with
// "operation was cancelled" and its transaction can be rolled back as usual.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

class LockWaitWatchdog {
 public:
  // `attachment` is the client library's handle of an open connection; it
  // must stay open for as long as the watchdog lives.
  LockWaitWatchdog(std::uint32_t attachment, std::chrono::milliseconds limit);
  ~LockWaitWatchdog();
  LockWaitWatchdog(const LockWaitWatchdog&) = delete;
  LockWaitWatchdog& operator=(const LockWaitWatchdog&) = delete;

  // Around each statement.  disarm() tells whether the limit passed and the
  // operation was cancelled; once it returns no cancel is on its way, and
  // none is left for the connection's next statement.
  void arm();
  bool disarm();

 private:
  void watch();
  void withdrawCancel();

  const std::uint32_t attachment_;
  const std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool cancelled_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above exist
};
