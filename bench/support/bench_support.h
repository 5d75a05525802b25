#pragma once
// Small helpers the benchmarks share: the "name: value" output lines,
// timing, reading a query to its end, and a platform that answers message
// boxes without a person.

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

class QPainter;

#include "platform/platform.h"

class QSqlQuery;

inline void PrintFigure(const char* name, double value, const char* unit = "") {
  std::printf("%s: %.3f%s%s\n", name, value, *unit ? " " : "", unit);
  std::fflush(stdout);
}

// Peak resident memory of this process in MiB.
double PeakMemoryMiB();

double MsSince(const QElapsedTimer& timer);

double Median(std::vector<double> values);

// How long `work` takes, in seconds (for the database fills).
double SecondsToRun(const std::function<void()>& work);

// Every value of every row of an executed query, as a screen reads them;
// the number of rows.  Errors reach the caller as DbError.
int ReadEveryValue(QSqlQuery& query);

// Message boxes are counted and written to standard error; a question is
// answered Yes, any other box OK.
class CountingPlatform : public Platform {
 public:
  MsgAnswer messageBox(QWidget*, const QString&, MsgIcon, MsgButtons buttons,
                       const QString& text) override;
  int shown = 0;
};

class ScratchDatabase;

// Switches the change history's triggers on the ledger tables on or off
// (closed months are not refused while they are off), so that a benchmark
// can show what the history adds.
void SetChangeHistory(const ScratchDatabase& scratch, bool on);

// A ledger of `patients` patients with `months` billing months each from
// `firstMonth`: per month a care row and a self-pay row (providers P1 and
// P2), a payment on the 25th that leaves a little owed, and the month's
// balance row.  Made on the server by one block.
void FillMonthsOfLedger(const ScratchDatabase& scratch, int patients, int months,
                        const QDate& firstMonth);

// The bare PDF loop the document benchmarks compare with: an A4 QPdfWriter
// at 600 dpi with 15 mm margins, `pages` pages, each drawn by `draw` (the
// painter, the page's index and the pixels of a millimetre).  Returns the
// milliseconds it took.
double WriteBarePdf(const QString& path, int pages,
                    const std::function<void(QPainter&, int page, double mm)>& draw);
