#include "screens/common/background_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

#include "db/settings.h"
#include "screens/common/work_progress_dialog.h"

namespace {

// How often the dialog reads the work's progress.
constexpr int kRefreshMs = 100;
// Work that ends sooner shows no dialog.
constexpr int kDialogDelayMs = 500;

// The busy-but-answering pointer for as long as the object lives.
class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(Qt::BusyCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Swallows what the user does to every widget outside the dialog while the
// work runs: the window's event loop keeps going, so without this a click
// could start a second import or change the list the first one reads.
class UserInputBlocker : public QObject {
 public:
  explicit UserInputBlocker(const QWidget& allowed) : allowed_(allowed) {
    qApp->installEventFilter(this);
  }
  ~UserInputBlocker() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!event->spontaneous() || !isUserInput(event->type())) return false;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!widget) return false;
    return widget != &allowed_ && !allowed_.isAncestorOf(widget);
  }

 private:
  static bool isUserInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }

  const QWidget& allowed_;
};

}  // namespace

void RunInBackground(QWidget* parent, const QString& caption,
                     const std::function<void(Progress&)>& work) {
  RunInBackground(parent, caption, work, kDialogDelayMs);
}

void RunInBackground(QWidget* parent, const QString& caption,
                     const std::function<void(Progress&)>& work, int dialogDelayMs) {
  // The work's connection reads the settings; they are loaded here, on the
  // window's thread, so that no two threads load them at once.
  if (!settingsLoaded()) LoadDbSettings();

  Progress progress;
  WorkProgressDialog dialog(parent, caption, progress);
  UserInputBlocker blocker(dialog);
  BusyPointer busy;
  QEventLoop loop;
  std::atomic<bool> finished{false};
  std::exception_ptr failure;

  std::thread worker([&] {
    try {
      work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    finished.store(true);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  QTimer refresh;
  QObject::connect(&refresh, &QTimer::timeout, &dialog, [&] {
    dialog.showProgress();
    if (finished.load()) loop.quit();
  });
  refresh.start(kRefreshMs);
  QTimer::singleShot(std::max(0, dialogDelayMs), &dialog, [&] {
    if (finished.load()) return;
    dialog.showProgress();
    dialog.show();
  });
  loop.exec();  // the worker's last act ends it, however soon
  worker.join();
  refresh.stop();
  dialog.hide();
  if (failure) std::rethrow_exception(failure);
}
