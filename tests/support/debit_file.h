#pragma once
// Bank debit result files as the tests need them: 120-byte records in
// Shift_JIS, put together with or without CR LF, the trailer's totals worked
// out from the data records unless a test spoils them on purpose.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <stdexcept>

namespace debit_file {

inline QByteArray Sjis(const QString& text) {
  QStringEncoder encoder("Shift_JIS");
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) throw std::runtime_error("not Shift_JIS: " + text.toStdString());
  return bytes;
}

// A blank record with the division in its first byte.
inline QByteArray Blank(char division) {
  QByteArray record(120, ' ');
  record[0] = division;
  return record;
}

// `value` written over the record from position `from` (counted from 1).
inline QByteArray Put(QByteArray record, int from, const QByteArray& value) {
  record.replace(from - 1, value.size(), value);
  return record;
}

inline QByteArray Digits(qint64 value, int width) {
  return QByteArray::number(value).rightJustified(width, '0');
}

// The customer number as the office hands its patient codes to the bank:
// right-aligned with zeros to 20 digits.
inline QByteArray Customer(const QByteArray& code) { return code.rightJustified(20, '0'); }

struct Entry {
  QByteArray customerNumber;
  qint64 amount = 0;
  char result = '0';
  QString holder = "ﾔﾏﾀﾞ ﾀﾛｳ";
};

inline QByteArray Header(const QByteArray& monthDay = "1227", const QByteArray& kind = "91",
                         const QString& consignor = "ｶ)ﾎﾛﾈｱｶｲｺﾞｻｰﾋﾞｽ") {
  QByteArray r = Blank('1');
  r = Put(r, 2, kind);
  r = Put(r, 4, "0");
  r = Put(r, 5, "0001234567");
  r = Put(r, 15, Sjis(consignor).leftJustified(40, ' '));
  r = Put(r, 55, monthDay);
  r = Put(r, 59, "0009");
  r = Put(r, 63, Sjis("ﾐﾂｲｽﾐﾄﾓ").leftJustified(15, ' '));
  r = Put(r, 78, "123");
  r = Put(r, 81, Sjis("ﾎﾝﾃﾝ").leftJustified(15, ' '));
  r = Put(r, 96, "10123456");
  return r;
}

inline QByteArray Data(const Entry& e) {
  QByteArray r = Blank('2');
  r = Put(r, 2, "0005");
  r = Put(r, 6, Sjis("ﾐﾂﾋﾞｼﾕｰｴﾌｼﾞｪｲ").leftJustified(15, ' '));
  r = Put(r, 21, "001");
  r = Put(r, 24, Sjis("ｼﾝｼﾞｭｸ").leftJustified(15, ' '));
  r = Put(r, 43, "1");
  r = Put(r, 44, "7654321");
  r = Put(r, 51, Sjis(e.holder).leftJustified(30, ' '));
  r = Put(r, 81, Digits(e.amount, 10));
  r = Put(r, 91, "0");
  r = Put(r, 92, e.customerNumber);
  r[111] = e.result;
  return r;
}

inline QByteArray Trailer(const QList<Entry>& entries) {
  qint64 total = 0, debited = 0;
  int debitedCount = 0;
  for (const Entry& e : entries) {
    total += e.amount;
    if (e.result == '0') {
      debited += e.amount;
      ++debitedCount;
    }
  }
  const int count = static_cast<int>(entries.size());
  QByteArray r = Blank('8');
  r = Put(r, 2, Digits(count, 6));
  r = Put(r, 8, Digits(total, 12));
  r = Put(r, 20, Digits(debitedCount, 6));
  r = Put(r, 26, Digits(debited, 12));
  r = Put(r, 38, Digits(count - debitedCount, 6));
  r = Put(r, 44, Digits(total - debited, 12));
  return r;
}

inline QByteArray End() { return Blank('9'); }

// Header, data, trailer and end records.
inline QList<QByteArray> Records(const QList<Entry>& entries, const QByteArray& monthDay = "1227") {
  QList<QByteArray> records{Header(monthDay)};
  for (const Entry& e : entries) records << Data(e);
  records << Trailer(entries) << End();
  return records;
}

inline QByteArray Join(const QList<QByteArray>& records, bool crlf = true) {
  QByteArray bytes;
  for (const QByteArray& r : records) bytes += r + (crlf ? "\r\n" : "");
  return bytes;
}

inline QByteArray File(const QList<Entry>& entries, bool crlf = true,
                       const QByteArray& monthDay = "1227") {
  return Join(Records(entries, monthDay), crlf);
}

}  // namespace debit_file
