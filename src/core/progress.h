#pragma once
// How far a long piece of the books' work has come, and the user's wish that
// it give up: one object handed to the work (an import, the check, the
// repair, a run of statements) and read by whoever shows it, the window's
// progress dialog or the command line's line on the terminal.  Thread-safe:
// the work sets it on its thread, the reader reads it a few times a second
// on another, so the work may report after every step.
//
// The work sets the total and how much is done; the caller names what is
// being done (setText), in the words of its own window or command.  A work
// that sees cancelRequested() gives up by throwing WorkCancelled
// (throwIfCancelled), which rolls back what it began: nothing is stored.

#include <QString>
#include <atomic>
#include <mutex>

#include "core/errors.h"

class Progress {
 public:
  void setTotal(int total);      // steps of the whole work; 0 while unknown
  void setDone(int done);        // steps done so far
  void setText(const QString&);  // what is being done, optional
  bool cancelRequested() const;

  // Throws WorkCancelled when the user has asked the work to give up.
  void throwIfCancelled() const;

  // The reader's side.
  struct Snapshot {
    int total = 0;
    int done = 0;
    QString text;
  };
  Snapshot snapshot() const;
  void requestCancel();

 private:
  std::atomic<int> total_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> cancelRequested_{false};
  mutable std::mutex textMutex_;
  QString text_;
};

// "(done / total 件)"; empty while the total is unknown.
QString ProgressCountText(const Progress::Snapshot& snapshot);

// The progress dialog's label: the text, then "(done / total 件)" on the
// next line.
QString ProgressLabelText(const Progress::Snapshot& snapshot);
