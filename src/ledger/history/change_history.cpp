/*
 * Names the operation behind a transaction's changes, adds the program's own entries to the change
 * log, and reads the log back as entries and one-line descriptions. NameOperation leaves the name
 * in the transaction's context variables, where RecordProgramEntry's INSERT picks it up, so the
 * naming must come first and in the same transaction. ReadChanges builds its query from the filter
 * and hands each row to entryOf, which reads the columns by position. DescribeChange works from
 * the finished entry alone.
 */
#include "ledger/history/change_history.h"

#include <QSqlQuery>
#include <QStringList>

#include "core/billing_month.h"
#include "db/database.h"

namespace {

// The context variables of the transaction hold at most 255 bytes.
QString fitContextValue(const QString& text) {
  // Cuts from the end by character but measures in UTF-8: 100 kanji take 300 bytes, so 85 of them
  // (255 bytes) remain.
  QString fitted = text;
  while (fitted.toUtf8().size() > 255) fitted.chop(1);
  return fitted;
}

// entryOf and sideOf depend on this column order: 0 to 10 describe the change, 11 to 17 are the
// row before, 18 to 24 the row after in the same order, and 25 is the note. The amounts are cast
// to text so that Money is parsed from their decimal digits.
const char kSelectEntries[] =
    "SELECT CHANGE_ID, CHANGED_AT, OPERATION, OPERATION_DETAIL, OS_USER, MACHINE, TABLE_NAME,"
    " CHANGE_KIND, PATIENT_ID, BILLING_MONTH, ROW_ID,"
    " PATIENT_BEFORE, MONTH_BEFORE, DAY_BEFORE, CLAIM_TYPE_BEFORE, PROVIDER_BEFORE,"
    " CAST(AMOUNT_BEFORE AS VARCHAR(40)), REMARKS_BEFORE,"
    " PATIENT_AFTER, MONTH_AFTER, DAY_AFTER, CLAIM_TYPE_AFTER, PROVIDER_AFTER,"
    " CAST(AMOUNT_AFTER AS VARCHAR(40)), REMARKS_AFTER, NOTE"
    " FROM HOSEIKYU_CHANGE_LOG";

// `first` is the column of the side's patient, 11 for before and 18 for after; the other six
// follow it.
std::optional<ChangedRow> sideOf(const QSqlQuery& q, int first) {
  // A side is there when it has a billing month (the row's claim_date is
  // never NULL).
  if (q.value(first + 1).isNull()) return std::nullopt;
  ChangedRow row;
  row.patientId = q.value(first).toInt();
  row.month = q.value(first + 1).toDate();
  row.day = q.value(first + 2).toDate();
  if (!q.value(first + 3).isNull()) row.claimType = q.value(first + 3).toInt();
  row.providerId = q.value(first + 4).toString();
  if (!q.value(first + 5).isNull()) row.amount = *Money::fromPlainText(q.value(first + 5).toString().trimmed());
  row.remarks = q.value(first + 6).toString();
  return row;
}

ChangeEntry entryOf(const QSqlQuery& q) {
  ChangeEntry e;
  e.id = q.value(0).toLongLong();
  e.changedAt = q.value(1).toDateTime();
  e.operation = q.value(2).toString();
  e.detail = q.value(3).toString();
  e.osUser = q.value(4).toString();
  e.machine = q.value(5).toString();
  e.table = q.value(6).toString();
  const QString kind = q.value(7).toString();
  // An empty kind becomes the null QChar, since at(0) needs at least one character; DescribeChange
  // then matches none of its letters.
  e.kind = kind.isEmpty() ? QChar() : kind.at(0);
  if (!q.value(8).isNull()) e.patientId = q.value(8).toInt();
  e.billingMonth = q.value(9).toDate();
  if (!q.value(10).isNull()) e.rowId = q.value(10).toInt();
  if (e.table == "SEIKYU" || e.table == "NYUKIN") {
    e.before = sideOf(q, 11);
    e.after = sideOf(q, 18);
  } else {
    // A close or reopen: the month closed through, before and after.
    if (!q.value(12).isNull()) e.before.emplace().month = q.value(12).toDate();
    if (!q.value(19).isNull()) e.after.emplace().month = q.value(19).toDate();
  }
  e.note = q.value(25).toString();
  return e;
}

// A missing amount is written as （なし）, which keeps it apart from a real amount of zero.
QString amountText(const std::optional<Money>& amount) {
  return amount ? YenText(*amount) : QString("（なし）");
}

// 「5,000円（令和8年11月16日）」 for a payment, 「5,000円（令和8年10月提供分）」 for a bill.
QString sideText(const ChangeEntry& entry, const ChangedRow& row) {
  QString text = amountText(row.amount);
  if (row.day.isValid())
    text += "（" + (entry.table == "NYUKIN" ? EraDateText(row.day) : EraMonthText(row.day) + "分") + "）";
  if (!row.remarks.isEmpty()) text += " " + row.remarks;
  return text;
}

}  // namespace

void NameOperation(Db& db, const QString& operation, const QString& detail) {
  // RDB$DATABASE holds one row, so each variable is set once. The casts give the parameters a
  // type; an operation longer than 40 characters makes the statement fail, while the detail is
  // shortened beforehand. A null detail clears the one an earlier call left in this transaction.
  QSqlQuery q = db.query(
      "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'HOSEIKYU_OPERATION',"
      " CAST(? AS VARCHAR(40) CHARACTER SET UTF8)),"
      " RDB$SET_CONTEXT('USER_TRANSACTION', 'HOSEIKYU_OPERATION_DETAIL',"
      " CAST(? AS VARCHAR(255) CHARACTER SET UTF8)) FROM RDB$DATABASE",
      {operation, detail.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(fitContextValue(detail))});
  // The variables are set while the row is computed, so the row has to be fetched even though its
  // values are not used.
  q.next();
  CheckQuery(q);
}

QList<ChangeEntry> ReadChanges(Db& db, const ChangeFilter& filter) {
  // Each condition is added together with its values, because the placeholders are bound by
  // position.
  QStringList conditions;
  QVariantList values;
  if (!filter.patientIds.isEmpty()) {
    QStringList marks;
    for (const std::int32_t id : filter.patientIds) {
      marks << "?";
      values << id;
    }
    conditions << "PATIENT_ID IN (" + marks.join(',') + ")";
  }
  if (filter.from.isValid()) {
    conditions << "CHANGED_AT >= ?";
    values << QDateTime(filter.from, QTime(0, 0));
  }
  if (filter.to.isValid()) {
    conditions << "CHANGED_AT < ?";
    // The upper bound is the next midnight, exclusive: with `to` at 16 November, a change at
    // 23:59:59.5 that day still passes.
    values << QDateTime(filter.to.addDays(1), QTime(0, 0));
  }
  QString sql = kSelectEntries;
  if (!conditions.isEmpty()) sql += " WHERE " + conditions.join(" AND ");
  sql += " ORDER BY CHANGE_ID";
  QSqlQuery q = db.query(sql, values);
  QList<ChangeEntry> entries;
  while (q.next()) entries.append(entryOf(q));
  // next() returns false at the end and on an error alike, so the check after the loop keeps a
  // broken read from passing as a short history.
  CheckQuery(q);
  return entries;
}

void RecordProgramEntry(Db& db, const QString& table, const QString& note,
                        std::optional<std::int32_t> patientId, const QDate& billingMonth) {
  // Selecting from MON$ATTACHMENTS for the current connection yields one row, hence one entry, and
  // supplies the OS user and machine. An operation that was never named falls back to その他, the
  // text of operation_name::kOther. Absent patient and month are bound as typed nulls.
  db.execPrepared(
      "INSERT INTO HOSEIKYU_CHANGE_LOG (CHANGE_ID, CHANGED_AT, OPERATION, OPERATION_DETAIL,"
      " OS_USER, MACHINE, TABLE_NAME, CHANGE_KIND, PATIENT_ID, BILLING_MONTH, NOTE)"
      " SELECT NEXT VALUE FOR HOSEIKYU_CHANGE_SEQ, CURRENT_TIMESTAMP,"
      " COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', 'HOSEIKYU_OPERATION'), _UTF8 'その他'),"
      " RDB$GET_CONTEXT('USER_TRANSACTION', 'HOSEIKYU_OPERATION_DETAIL'),"
      " A.MON$REMOTE_OS_USER, A.MON$REMOTE_HOST, ?, 'P', ?, ?, ?"
      " FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION",
      {table, patientId ? QVariant(*patientId) : QVariant(QMetaType::fromType<int>()),
       billingMonth.isValid() ? QVariant(billingMonth) : QVariant(QMetaType::fromType<QDate>()),
       note});
}

QString DescribeChange(const ChangeEntry& entry) {
  // Closes, reopens and program entries return before the table is looked at, because below this
  // point anything other than NYUKIN is worded as a bill.
  if (entry.kind == 'C') return EraMonthText(entry.billingMonth) + "まで締め";
  if (entry.kind == 'R')
    return EraMonthText(entry.billingMonth) + "の締めを解除（理由: " + entry.note + "）";
  if (entry.kind == 'P') return entry.note;
  const QString what = entry.table == "NYUKIN" ? "入金" : "請求";
  if (entry.kind == 'I' && entry.after) return what + "追加 " + sideText(entry, *entry.after);
  if (entry.kind == 'D' && entry.before) return what + "削除 " + sideText(entry, *entry.before);
  if (entry.before && entry.after)
    return what + "変更 " + sideText(entry, *entry.before) + " → " + sideText(entry, *entry.after);
  // Reached when the sides a change needs are not there, for instance an insert without its after
  // side.
  return what;
}
