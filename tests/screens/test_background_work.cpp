// Long work on a worker thread: the window's event loop answers while it
// runs, the dialog shows the work's progress in step with its bar and only
// after the delay, キャンセル (or Esc, or the close box) ends the work, what
// the work throws reaches the caller, what the user does to the window is
// ignored meanwhile, and the work's own connection to the real server works.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "accessibility_check.h"
#include "db/database.h"
#include "qstring_printer.h"
#include "scratch_database.h"
#include "screens/common/background_work.h"
#include "screens/common/work_progress_dialog.h"

namespace {

// Waits on the worker thread for up to ten seconds; false when the condition
// never came true (the window's loop did not answer).
bool waitOnWorker(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 10000) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class BackgroundWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.setWindowTitle("請求額確認・取込");
    edit_ = new QLineEdit(&window_);
    new QVBoxLayout(&window_);
    window_.layout()->addWidget(edit_);
    window_.show();
    window_.activateWindow();
    edit_->setFocus();
  }

  WorkProgressDialog* dialog() const { return window_.findChild<WorkProgressDialog*>(); }

  // Calls `step` from the window's loop until it returns true.
  void onWindowLoop(QTimer& timer, const std::function<bool()>& step) {
    QObject::connect(&timer, &QTimer::timeout, [&timer, step] {
      if (step()) timer.stop();
    });
    timer.start(10);
  }

  QWidget window_;
  QLineEdit* edit_ = nullptr;
};

TEST_F(BackgroundWorkTest, TheWindowsLoopAnswersWhileTheWorkRunsOnAnotherThread) {
  std::atomic<bool> answered{false};
  std::thread::id workThread;
  QTimer timer;
  onWindowLoop(timer, [&] {
    answered = true;
    return true;
  });
  bool sawAnswer = false;
  RunInBackground(&window_, "取込中", [&](Progress&) {
    workThread = std::this_thread::get_id();
    sawAnswer = waitOnWorker([&] { return answered.load(); });
  });
  EXPECT_TRUE(sawAnswer);
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(dialog(), nullptr);  // gone with the work
}

// The label's count and the bar come from one reading of the work's
// progress; キャンセル clicked with the mouse reaches the work, which gives
// up, and its WorkCancelled reaches the caller.
TEST_F(BackgroundWorkTest, TheDialogShowsTheProgressInStepAndCancelEndsTheWork) {
  QElapsedTimer sinceStart;
  qint64 shownAfterMs = -1;
  QString label, caption;
  int barValue = -1, barMaximum = -1;
  QStringList readerProblems;
  std::atomic<bool> reported{false};
  QTimer timer;
  onWindowLoop(timer, [&] {
    if (!reported || !dialog() || !dialog()->isVisible()) return false;
    shownAfterMs = sinceStart.elapsed();
    dialog()->showProgress();
    label = dialog()->label()->text();
    barValue = dialog()->bar()->value();
    barMaximum = dialog()->bar()->maximum();
    caption = dialog()->windowTitle();
    readerProblems = AccessibilityProblems(dialog());
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
    return true;
  });
  bool sawCancel = false;
  sinceStart.start();
  EXPECT_THROW(RunInBackground(&window_, "取込中",
                               [&](Progress& progress) {
                                 progress.setText("請求情報を取り込んでいます。");
                                 progress.setTotal(10);
                                 progress.setDone(3);
                                 reported = true;
                                 sawCancel = waitOnWorker([&] { return progress.cancelRequested(); });
                                 progress.throwIfCancelled();
                               }, 500),
               WorkCancelled);
  EXPECT_TRUE(sawCancel);
  EXPECT_GE(shownAfterMs, 450);
  EXPECT_EQ(caption, "取込中");
  EXPECT_EQ(label, "請求情報を取り込んでいます。\n(3 / 10 件)");
  EXPECT_EQ(barValue, 3);
  EXPECT_EQ(barMaximum, 10);
  EXPECT_EQ(readerProblems, QStringList());
  EXPECT_EQ(dialog(), nullptr);
}

// Esc and the close box ask the work to give up as キャンセル does; the
// dialog stays up, saying so, until the work has ended.
TEST_F(BackgroundWorkTest, EscAndTheCloseBoxAskTheWorkToGiveUp) {
  const QList<std::pair<const char*, std::function<void(WorkProgressDialog&)>>> ways = {
      {"Esc", [](WorkProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](WorkProgressDialog& d) { d.close(); }},
  };
  for (const auto& [way, cancel] : ways) {
    SCOPED_TRACE(way);
    bool stillShownWhileGivingUp = false;
    QString labelWhileGivingUp;
    std::atomic<bool> asked{false};
    QTimer timer;
    onWindowLoop(timer, [&, cancel = cancel] {
      if (!dialog() || !dialog()->isVisible()) return false;
      cancel(*dialog());
      stillShownWhileGivingUp = dialog()->isVisible();
      labelWhileGivingUp = dialog()->label()->text();
      asked = true;
      return true;
    });
    bool sawCancel = false;
    RunInBackground(&window_, "取込中", [&](Progress& progress) {
      progress.setTotal(5);
      sawCancel = waitOnWorker([&] { return asked && progress.cancelRequested(); });
    }, 0);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(stillShownWhileGivingUp);
    EXPECT_EQ(labelWhileGivingUp, "キャンセルしています…");
  }
}

// Keys typed into the window while the work runs go nowhere; afterwards
// they reach it again.
TEST_F(BackgroundWorkTest, WhatTheUserDoesToTheWindowMeanwhileIsIgnored) {
  std::atomic<bool> typed{false};
  QTimer timer;
  onWindowLoop(timer, [&] {
    QTest::keyClicks(edit_, "abc");
    QTest::mouseClick(edit_, Qt::LeftButton);
    typed = true;
    return true;
  });
  RunInBackground(&window_, "取込中", [&](Progress&) {
    waitOnWorker([&] { return typed.load(); });
  });
  EXPECT_EQ(edit_->text(), "");
  QTest::keyClicks(edit_, "abc");
  EXPECT_EQ(edit_->text(), "abc");
}

// The work opens its own connection on its thread; a database failure
// reaches the caller as the DbError it was, another exception as itself.
TEST_F(BackgroundWorkTest, TheWorksOwnConnectionAndItsFailuresReachTheCaller) {
  ScratchDatabase scratch(ScratchDatabase::Tables::ProductOnly);
  scratch.useForProgram();
  int patients = -1;
  RunInBackground(&window_, "取込中", [&](Progress&) {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    QSqlQuery count = db->query("SELECT COUNT(*) FROM PATIENT");
    if (count.next()) patients = count.value(0).toInt();
    CheckQuery(count);
  });
  EXPECT_EQ(patients, 0);

  try {
    RunInBackground(&window_, "取込中", [&](Progress&) {
      OpenWorkDatabase()->query("SELECT * FROM NO_SUCH_TABLE");
    });
    ADD_FAILURE() << "no DbError";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.description().contains("NO_SUCH_TABLE")) << error.description().toStdString();
  }
  EXPECT_THROW(RunInBackground(&window_, "取込中",
                               [](Progress&) { throw std::logic_error("broken"); }),
               std::logic_error);
}

TEST(ProgressLabel, TheCountFollowsTheTextOnItsOwnLine) {
  EXPECT_EQ(ProgressLabelText({.total = 6, .done = 1, .text = "取込中です。"}),
            "取込中です。\n(1 / 6 件)");
  EXPECT_EQ(ProgressLabelText({.total = 6, .done = 6, .text = ""}), "(6 / 6 件)");
  EXPECT_EQ(ProgressLabelText({.total = 0, .done = 0, .text = "準備中"}), "準備中");
}

}  // namespace
