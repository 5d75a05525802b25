/*
 * Keeps one line on the terminal in step with a Progress that the work updates. The constructor
 * draws the line and starts a thread that redraws it when its text has changed; finish() stops and
 * joins that thread, draws the last state and ends the line. Without a terminal out_ stays null,
 * no thread starts and finish() returns at once.
 */
#include "app/commands/terminal_progress.h"

#include <chrono>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// How often the line follows the work.
constexpr std::chrono::milliseconds kRefresh{200};

// Carriage return, then the line, then erase what a longer earlier line left.
void writeLine(FILE* out, const QString& line) {
  std::fputs(("\r" + line).toLocal8Bit().constData(), out);
  std::fputs("\x1b[K", out);
  std::fflush(out);
}

}  // namespace

TerminalProgress::TerminalProgress(const QString& text) {
  progress_.setText(text);
  if (!isatty(fileno(stderr))) return;
  out_ = stderr;
  show(true);
  reader_ = std::thread([this] { run(); });
}

TerminalProgress::~TerminalProgress() { finish(); }

QString TerminalProgress::LineText(const Progress::Snapshot& snapshot) {
  const QString count = ProgressCountText(snapshot);
  if (count.isEmpty()) return snapshot.text;
  if (snapshot.text.isEmpty()) return count;
  return snapshot.text + ' ' + count;
}

void TerminalProgress::show(bool force) {
  const QString line = LineText(progress_.snapshot());
  if (!force && line == shown_) return;
  writeLine(out_, line);
  shown_ = line;
  anyShown_ = true;
}

void TerminalProgress::run() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, kRefresh, [this] { return stopping_; })) show(false);
}

void TerminalProgress::finish() {
  if (!out_) return;
  {
    // Set under the mutex, so the wake-up cannot fall between the reader's check of the flag and
    // its wait.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (reader_.joinable()) reader_.join();
  // Runs after the join, so shown_ has no second user.
  show(false);
  if (anyShown_) std::fputs("\n", out_);
  std::fflush(out_);
  out_ = nullptr;
}
