/*
 * Builds the bytes of a bank's transfer file in memory, so that tests can give the reader whole
 * files or files wrong in one known place. Notice01 and Statement03 put together a header, one
 * data record per Line, a trailer whose counts and totals are added up from the same lines, and an
 * end record, which Join then connects. Records start as 200 blanks and are filled by position
 * through Put. A TrailerChange makes the trailer disagree with the data.
 */
#pragma once
// Bank files of incoming transfers written by hand for the tests: 全銀協
// 振込入金通知 (01) and 入出金取引明細 (03), 200-byte records put together
// field by field at the positions the layout gives, and a bank's CSV.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

#include "core/bank_kana.h"

namespace transfer_file {

// A data record: dates as era YYMMDD.
struct Line {
  // Padded with zeros on the left, to 6 digits by NoticeData and to 8 by StatementData.
  QString inquiry;
  QString date;
  qint64 amount = 0;
  QString payer;         // in the bank's characters
  char cancel = '0';     // 01's 取消区分
  char inOut = '1';      // 03's 入払区分
  QString dealing = "11";  // 03's 取引区分
};

inline QByteArray Blank() { return QByteArray(200, ' '); }

// Puts `text` at positions from..to (counted from 1): digits right-aligned
// with zeros when `number`, text left-aligned with blanks.
inline void Put(QByteArray& record, int from, int to, const QByteArray& text, bool number = false) {
  // Positions 2 to 7 give a width of 6, so the number 3 is written as 000003 from byte offset 1.
  // Both calls also cut a value that is too long, which keeps the record at 200 bytes and the
  // later fields in place.
  const int width = to - from + 1;
  QByteArray value = number ? text.rightJustified(width, '0', true) : text.leftJustified(width, ' ', true);
  record.replace(from - 1, width, value);
}
inline void PutNumber(QByteArray& record, int from, int to, qint64 value) {
  Put(record, from, to, QByteArray::number(value), true);
}

inline QByteArray Header(const char* kind, const QString& from = "081201",
                         const QString& to = "081231", char code = '0') {
  QByteArray r = Blank();
  Put(r, 1, 1, "1");
  Put(r, 2, 3, kind);
  Put(r, 4, 4, QByteArray(1, code));
  Put(r, 5, 10, from.toLatin1());
  Put(r, 11, 16, from.toLatin1());
  Put(r, 17, 22, to.toLatin1());
  Put(r, 23, 26, "0005");
  Put(r, 27, 41, BankKanaBytes("ﾐﾂﾋﾞｼ"));
  Put(r, 42, 44, "123");
  Put(r, 45, 59, BankKanaBytes("ﾎﾝﾃﾝ"));
  // 01 has a 7-digit account number at 61, 03 a 10-digit one with leading zeros at 64, so the
  // account name starts at 68 in one and at 74 in the other.
  if (QByteArray(kind) == "01") {
    Put(r, 60, 60, "1");
    Put(r, 61, 67, "1234567");
    Put(r, 68, 107, BankKanaBytes("ｶ)ｹｱｻ-ﾋﾞｽ"));
  } else {
    Put(r, 60, 62, "000");
    Put(r, 63, 63, "1");
    Put(r, 64, 73, "0001234567");
    Put(r, 74, 113, BankKanaBytes("ｶ)ｹｱｻ-ﾋﾞｽ"));
  }
  return r;
}

inline QByteArray NoticeData(const Line& line) {
  QByteArray r = Blank();
  Put(r, 1, 1, "2");
  Put(r, 2, 7, line.inquiry.toLatin1(), true);
  Put(r, 8, 13, line.date.toLatin1());
  Put(r, 14, 19, line.date.toLatin1());
  PutNumber(r, 20, 29, line.amount);
  PutNumber(r, 30, 39, 0);
  Put(r, 50, 97, BankKanaBytes(line.payer));
  Put(r, 128, 128, QByteArray(1, line.cancel));
  return r;
}

// The longer inquiry number moves the dates to 10 and 16, and the amount has 12 digits where 01
// has 10. inOut and dealing are written only here, as cancel is only in NoticeData.
inline QByteArray StatementData(const Line& line) {
  QByteArray r = Blank();
  Put(r, 1, 1, "2");
  Put(r, 2, 9, line.inquiry.toLatin1(), true);
  Put(r, 10, 15, line.date.toLatin1());
  Put(r, 16, 21, line.date.toLatin1());
  Put(r, 22, 22, QByteArray(1, line.inOut));
  Put(r, 23, 24, line.dealing.toLatin1());
  PutNumber(r, 25, 36, line.amount);
  PutNumber(r, 37, 48, 0);
  Put(r, 82, 129, BankKanaBytes(line.payer));
  return r;
}

inline QByteArray End() {
  QByteArray r = Blank();
  Put(r, 1, 1, "9");
  return r;
}

inline QByteArray Join(const QList<QByteArray>& records, bool lineEnds) {
  // With line ends each record takes 202 bytes, the last one included; without them the size is a
  // plain multiple of 200.
  return records.join(lineEnds ? QByteArray("\r\n") : QByteArray()) + (lineEnds ? "\r\n" : "");
}

// What the trailer says differs from the data by these when set.
struct TrailerChange {
  qint64 count = 0;
  qint64 amount = 0;
};

inline QByteArray Notice01(const QList<Line>& lines, bool lineEnds = true, TrailerChange change = {}) {
  QList<QByteArray> records{Header("01")};
  qint64 count = 0, total = 0, cancels = 0, cancelled = 0;
  for (const Line& line : lines) {
    records << NoticeData(line);
    // A reversal has its own count and total and is not taken off the deposits: 8700, 12000 and
    // 5000 with the 12000 reversed give 3 and 25700, then 1 and 12000.
    if (line.cancel == '1') ++cancels, cancelled += line.amount;
    else ++count, total += line.amount;
  }
  QByteArray trailer = Blank();
  Put(trailer, 1, 1, "8");
  PutNumber(trailer, 2, 7, count + change.count);
  PutNumber(trailer, 8, 19, total + change.amount);
  PutNumber(trailer, 20, 25, cancels);
  PutNumber(trailer, 26, 37, cancelled);
  records << trailer << End();
  return Join(records, lineEnds);
}

inline QByteArray Statement03(const QList<Line>& lines, bool lineEnds = true, TrailerChange change = {}) {
  QList<QByteArray> records{Header("03")};
  qint64 in = 0, inTotal = 0, out = 0, outTotal = 0;
  for (const Line& line : lines) {
    records << StatementData(line);
    if (line.inOut == '1') ++in, inTotal += line.amount;
    else ++out, outTotal += line.amount;
  }
  QByteArray trailer = Blank();
  Put(trailer, 1, 1, "8");
  PutNumber(trailer, 2, 7, in + change.count);
  PutNumber(trailer, 8, 20, inTotal + change.amount);
  PutNumber(trailer, 21, 26, out);
  PutNumber(trailer, 27, 39, outTotal);
  Put(trailer, 40, 40, " ");
  PutNumber(trailer, 41, 54, 0);
  // Counts the data records of both directions; `change` does not touch it.
  PutNumber(trailer, 55, 61, lines.size());
  records << trailer << End();
  return Join(records, lineEnds);
}

inline QByteArray Cp932(const QString& text) {
  QStringEncoder encoder("Shift_JIS");
  return encoder.encode(text);
}

}  // namespace transfer_file
