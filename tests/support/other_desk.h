#pragma once
// Another workstation on the same database, on a thread of its own: it runs
// one statement in a transaction it holds open, waits until a statement of
// this desk is running and blocked behind it (seen in the server's
// monitoring tables), notes the pointer this desk shows meanwhile, and
// commits.

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <future>
#include <optional>
#include <thread>

#include "scratch_database.h"

class OtherDeskCommitsWhenBlocked {
 public:
  // `blockedStatement` is a text that this desk's waiting statement contains.
  // Returns once the other desk's statement has run.  `settle` is waited
  // after the block is seen, for a statement that must get further first.
  OtherDeskCommitsWhenBlocked(const ScratchDatabase& scratch, const QString& heldStatement,
                              const QString& blockedStatement, int settleMs = 0) {
    std::promise<void> held;
    thread_ = std::thread([&, heldStatement, blockedStatement, settleMs] {
      auto desk = scratch.open();
      auto monitor = scratch.open();
      Transaction transaction(*desk);
      desk->exec(heldStatement);
      held.set_value();
      QElapsedTimer patience;
      patience.start();
      while (!sawTheWait_ && patience.elapsed() < 20000) {
        QSqlQuery running = monitor->query(
            "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE=1"
            " AND MON$ATTACHMENT_ID<>CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING '" +
            QString(blockedStatement).replace('\'', "''") + "'");
        sawTheWait_ = running.next() && running.value(0).toInt() > 0;
        QThread::msleep(20);
      }
      QThread::msleep(settleMs);
      // This desk's user-interface thread is blocked in its statement.
      if (const QCursor* cursor = QApplication::overrideCursor())
        pointerWhileWaiting_ = cursor->shape();
      transaction.commit();
    });
    held.get_future().wait();
  }
  ~OtherDeskCommitsWhenBlocked() { join(); }

  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Read after join().
  bool sawTheWait() const { return sawTheWait_; }
  std::optional<Qt::CursorShape> pointerWhileWaiting() const { return pointerWhileWaiting_; }

 private:
  std::thread thread_;
  bool sawTheWait_ = false;
  std::optional<Qt::CursorShape> pointerWhileWaiting_;
};
