#include "bench_support.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <sys/resource.h>

#include "db/database.h"

double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double MsSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double SecondsToRun(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.elapsed() / 1000.0;
}

int ReadEveryValue(QSqlQuery& query) {
  const int fields = query.record().count();
  int rows = 0;
  while (query.next()) {
    for (int i = 0; i < fields; ++i) query.value(i);
    ++rows;
  }
  CheckQuery(query);
  return rows;
}

MsgAnswer CountingPlatform::messageBox(QWidget*, const QString&, MsgIcon, MsgButtons buttons,
                                       const QString& text) {
  ++shown;
  std::fprintf(stderr, "message: %s\n", qPrintable(text));
  const bool question = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel;
  return question ? MsgAnswer::Yes : MsgAnswer::Ok;
}
