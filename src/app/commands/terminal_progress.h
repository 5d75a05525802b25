#pragma once
// The command line's progress: while a long command runs, one line on
// standard error says what is being done and how far it has come, rewritten
// in place ("\r") a few times a second and ended with a newline.  Only when
// standard error is a terminal: a nightly job or a test that reads standard
// error gets nothing from it.

#include <QString>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/progress.h"

class TerminalProgress {
 public:
  // Starts showing `text` and the work's count, when standard error is a
  // terminal.
  explicit TerminalProgress(const QString& text);
  // Ends the line (finish()).
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // What the work is handed.
  Progress& progress() { return progress_; }

  // Shows the last state and ends the line; call it before printing
  // anything else.  Once only; later calls do nothing.
  void finish();

  // The line for a state: "帳簿を点検しています。 (1200 / 5000 件)".
  static QString LineText(const Progress::Snapshot& snapshot);

 private:
  void show(bool force);
  void run();

  Progress progress_;
  FILE* out_ = nullptr;  // nothing when standard error is no terminal
  QString shown_;
  bool anyShown_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread reader_;
};
