#pragma once
// Long work (an import, a repair, a run of statements) off the window's
// thread: the work runs on a worker thread while the window's event loop goes
// on, so the window repaints and a screen reader, the keyboard and the mouse
// reach the progress dialog and its キャンセル.
//
// The work may not touch widgets, and opens its own Db on the worker thread:
// a Qt SQL connection belongs to the thread that made it.  Everything it
// needs from the screen is read before, everything it changes on the screen
// is shown after RunInBackground returns.

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class QWidget;

// Thrown by the work (through WorkProgress::throwIfCancelled) when the user
// pressed キャンセル; RunInBackground rethrows it like any other exception.
struct WorkCancelled {};

// How far the work has come; handed to the work, thread-safe.  The dialog
// reads it a few times a second, so the work may report after every step.
class WorkProgress {
 public:
  void setTotal(int total);      // steps of the whole work
  void setDone(int done);        // the dialog's bar and its label "(done / total 件)" follow in step
  void setText(const QString&);  // the label's first line, optional
  bool cancelRequested() const;  // the work checks it and gives up (throws/rolls back) when true

  // Throws WorkCancelled when the user has pressed キャンセル.
  void throwIfCancelled() const;

  // The dialog's side.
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

// The progress dialog's label for a snapshot: the text, then
// "(done / total 件)" on the next line.
QString ProgressLabelText(const WorkProgress::Snapshot& snapshot);

// Runs `work` on a worker thread while a modal progress dialog with its own caption, a label in step
// with its bar and キャンセル keeps the window answering keyboard, mouse and screen readers (the window's
// event loop runs). Returns when the work has ended; an exception thrown by the work is rethrown here,
// on the window's thread. The dialog appears only after about half a second.
//
// Until the dialog appears, and while it is shown, what the user does to the
// program's other windows is ignored, so nothing starts a second piece of
// work or changes what this one reads; the pointer shows that the program is
// busy but answering.  Pressing キャンセル, Esc or the
// dialog's close box asks the work to give up (cancelRequested()); the dialog
// stays until the work has ended.
void RunInBackground(QWidget* parent, const QString& caption,
                     const std::function<void(WorkProgress&)>& work);
// The same with the dialog appearing after `dialogDelayMs` (0: at once).
void RunInBackground(QWidget* parent, const QString& caption,
                     const std::function<void(WorkProgress&)>& work, int dialogDelayMs);
