/*
 * Keeps the closed months as a single date in the row with CLOSE_KEY 1: a month is closed when its
 * first day is not after that date. Closing moves the date forward and reopening moves it back one
 * month; both read it with a lock inside RunWrite and judge that value before storing the new one.
 * The plain questions take no lock, so their answer may be outdated by the time it is used.
 */
#include "ledger/closing/ledger_close.h"

#include <QSqlQuery>

#include "core/billing_month.h"
#include "core/errors.h"
#include "db/database.h"

namespace {

std::optional<QDate> readClosedThrough(Db& db, bool forUpdate) {
  QSqlQuery q = db.query(QString("SELECT CLOSED_THROUGH FROM HOSEIKYU_LEDGER_CLOSE WHERE CLOSE_KEY = 1") +
                         (forUpdate ? " WITH LOCK" : ""));
  std::optional<QDate> through;
  // A missing row and a NULL date both mean that no month is closed.
  if (q.next() && !q.value(0).isNull()) through = q.value(0).toDate();
  CheckQuery(q);
  return through;
}

// The reason is overwritten each time, so a close, which passes an empty one, clears the reason of
// an earlier reopening.
void storeClosedThrough(Db& db, const std::optional<QDate>& through, const QString& reason) {
  db.execPrepared(
      "UPDATE OR INSERT INTO HOSEIKYU_LEDGER_CLOSE (CLOSE_KEY, CLOSED_THROUGH, REASON)"
      " VALUES (1, ?, ?) MATCHING (CLOSE_KEY)",
      {through ? QVariant(*through) : QVariant(QMetaType::fromType<QDate>()),
       reason.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(reason)});
}

}  // namespace

std::optional<QDate> ClosedThrough(Db& db) { return readClosedThrough(db, false); }

bool IsMonthClosed(Db& db, const QDate& month) {
  const std::optional<QDate> through = ClosedThrough(db);
  // With 2026-11-01 stored, 2026-11-30 is compared as 2026-11-01 and is closed; 2026-12-01 is not.
  return through && MonthStart(month) <= *through;
}

void RefuseClosedMonth(Db& db, const QDate& month) {
  if (IsMonthClosed(db, month)) throw InputError(ClosedMonthNotice(month));
}

QString ClosedMonthNotice(const QDate& month) { return ClosedMonthMessage(MonthStart(month)); }

QString CloseMonths(Db& db, const QDate& month, const QDate& today) {
  const QDate first = MonthStart(month);
  if (first > MonthStart(today))
    throw InputError(EraMonthText(first) + "はまだ来ていない月なので締められません。");
  RunWrite(db, [&](Db& write) {
    // The row is locked first, so that two desks closing at once take turns.
    const std::optional<QDate> through = readClosedThrough(write, true);
    if (through && first <= *through)
      throw InputError(EraMonthText(first) + "はすでに締め済みです（" + EraMonthText(*through) +
                       "まで締め済み）。");
    storeClosedThrough(write, first, QString());
  });
  return EraMonthText(first) + "まで締めました。";
}

QString ReopenMonth(Db& db, const QDate& month, const QString& reason) {
  const QDate first = MonthStart(month);
  if (reason.trimmed().isEmpty()) throw InputError("締めを解除する理由を入力してください。");
  RunWrite(db, [&](Db& write) {
    const std::optional<QDate> through = readClosedThrough(write, true);
    if (!through) throw InputError("締め済みの月はありません。");
    if (first != *through)
      throw InputError("締めを解除できるのは最後に締めた月（" + EraMonthText(*through) +
                       "）だけです。");
    // Reopening November stores 1 October, so October and the months before it stay closed.
    storeClosedThrough(write, AddMonths(first, -1), reason.trimmed());
  });
  return EraMonthText(first) + "の締めを解除しました。";
}
