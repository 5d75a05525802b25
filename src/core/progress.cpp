/*
 * Carries counts, text and the cancel wish between a working thread and its reader: the numbers
 * and the flag are atomics, the text is guarded by a mutex. Cancelling only raises the flag; the
 * work stops when it next calls throwIfCancelled().
 */
#include "core/progress.h"

void Progress::setTotal(int total) { total_.store(total); }
void Progress::setDone(int done) { done_.store(done); }

void Progress::setText(const QString& text) {
  std::lock_guard lock(textMutex_);
  text_ = text;
}

bool Progress::cancelRequested() const { return cancelRequested_.load(); }

void Progress::throwIfCancelled() const {
  if (cancelRequested()) throw WorkCancelled();
}

Progress::Snapshot Progress::snapshot() const {
  // The fields are read one after another, so a snapshot taken during an update may pair an old
  // total with a newer count.
  Snapshot result;
  result.total = total_.load();
  result.done = done_.load();
  std::lock_guard lock(textMutex_);
  result.text = text_;
  return result;
}

void Progress::requestCancel() { cancelRequested_.store(true); }

QString ProgressCountText(const Progress::Snapshot& snapshot) {
  if (snapshot.total <= 0) return QString();
  return QString("(%1 / %2 件)").arg(snapshot.done).arg(snapshot.total);
}

QString ProgressLabelText(const Progress::Snapshot& snapshot) {
  const QString count = ProgressCountText(snapshot);
  if (count.isEmpty()) return snapshot.text;
  QString label = snapshot.text;
  if (!label.isEmpty()) label += '\n';
  return label + count;
}
