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
#include <functional>

#include "core/progress.h"

class QWidget;

// Runs `work` on a worker thread while a modal progress dialog with its own caption, a label in step
// with its bar and キャンセル keeps the window answering keyboard, mouse and screen readers (the window's
// event loop runs). Returns when the work has ended; an exception thrown by the work is rethrown here,
// on the window's thread. The dialog appears only after about half a second.
//
// Until the dialog appears, and while it is shown, what the user does to the
// program's other windows is ignored, so nothing starts a second piece of
// work or changes what this one reads; the pointer shows that the program is
// busy but answering.  Pressing キャンセル, Esc or the dialog's close box
// asks the work to give up (Progress::cancelRequested(): the work throws
// WorkCancelled, which reaches the caller); the dialog stays until the work
// has ended.
void RunInBackground(QWidget* parent, const QString& caption,
                     const std::function<void(Progress&)>& work);
// The same with the dialog appearing after `dialogDelayMs` (0: at once).
void RunInBackground(QWidget* parent, const QString& caption,
                     const std::function<void(Progress&)>& work, int dialogDelayMs);
