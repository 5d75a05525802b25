#pragma once
// 締め: closing billing months.  The months up to the latest closed one are
// closed; the database refuses every change of their billed, paid and
// balance rows, whoever writes (the triggers of the change history).  Months
// close in order: closing a month closes every earlier one still open.
// Only the latest closed month can be reopened, with a reason.  Both go into
// the change history.

#include <QDate>
#include <QString>
#include <optional>

class Db;

// The latest closed billing month; nothing when no month is closed.
// Throws DbError.
std::optional<QDate> ClosedThrough(Db& db);

// Whether `month` (any day of it) is closed.  Throws DbError.
bool IsMonthClosed(Db& db, const QDate& month);

// Throws InputError(ClosedMonthNotice) when `month` is closed.  A long
// write checks once more just before its commit: its rows were checked as
// they were written, and another desk may have closed the month since.
void RefuseClosedMonth(Db& db, const QDate& month);

// Closes `month` (its first day) and every earlier month still open, in a
// write of its own on `db`.  Refuses (InputError) a month already closed and
// a month after the current one.  Returns how the close is told:
// 「令和8年11月まで締めました。」  Throws DbError.
QString CloseMonths(Db& db, const QDate& month, const QDate& today = QDate::currentDate());

// Reopens `month`, which must be the latest closed one, for `reason` (not
// empty), in a write of its own on `db`; the month before it stays closed.
// Throws InputError otherwise, DbError.
QString ReopenMonth(Db& db, const QDate& month, const QString& reason);

// What a screen says of a closed month: 「令和8年11月は締め済みです。
// 変更するには締めを解除してください。」
QString ClosedMonthNotice(const QDate& month);
