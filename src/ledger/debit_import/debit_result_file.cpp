/*
 * Turns the bytes of a debit result file into a header, data records and a trailer, or refuses the
 * file with an error naming line and field. ReadDebitResultFile first lets splitRecords cut the
 * bytes into full-length records and check every byte, then walks them in order, reading each
 * through a RecordFields view. The field constants drive both the reading and the messages.
 * Reading relies on the split having gone first: RecordFields checks neither the length nor the
 * character set again. The trailer's totals are compared before the end record is looked at.
 */
#include "ledger/debit_import/debit_result_file.h"

#include <QLocale>
#include <QStringDecoder>
#include <cstdlib>
#include <iterator>

#include "ledger/common/zengin_record.h"

namespace {

using Field = ZenginField;

// A field is its name with its first and last column, counted from 1 and both included: 引落金額 at 81
// to 90 is ten characters wide. This one is shared by the four layouts.
constexpr Field kDivision{"データ区分", 1, 1};

// Header (データ区分 1).
constexpr Field kKindCode{"種別コード", 2, 3};
constexpr Field kCodeDivision{"コード区分", 4, 4};
constexpr Field kConsignorCode{"委託者コード", 5, 14};
constexpr Field kConsignorName{"委託者名", 15, 54};
constexpr Field kDebitDate{"引落日", 55, 58};
constexpr Field kHeaderBankNumber{"取引銀行番号", 59, 62};
constexpr Field kHeaderBankName{"取引銀行名", 63, 77};
constexpr Field kHeaderBranchNumber{"取引支店番号", 78, 80};
constexpr Field kHeaderBranchName{"取引支店名", 81, 95};
constexpr Field kHeaderRest{"口座情報・ダミー", 96, 120};
// The layout tables serve fieldAt, which finds the field a bad byte lies in. Each covers columns 1
// to 120 without a gap, so dummy columns need an entry as well.
constexpr Field kHeaderLayout[] = {kDivision,         kKindCode,          kCodeDivision,
                                   kConsignorCode,    kConsignorName,     kDebitDate,
                                   kHeaderBankNumber, kHeaderBankName,    kHeaderBranchNumber,
                                   kHeaderBranchName, kHeaderRest};

// Data (データ区分 2).
constexpr Field kBankNumber{"引落銀行番号", 2, 5};
constexpr Field kBankName{"引落銀行名", 6, 20};
constexpr Field kBranchNumber{"引落支店番号", 21, 23};
constexpr Field kBranchName{"引落支店名", 24, 38};
constexpr Field kDataDummy{"ダミー", 39, 42};
constexpr Field kAccountType{"預金種目", 43, 43};
constexpr Field kAccountNumber{"口座番号", 44, 50};
constexpr Field kHolderName{"預金者名", 51, 80};
constexpr Field kAmount{"引落金額", 81, 90};
constexpr Field kNewCode{"新規コード", 91, 91};
constexpr Field kCustomerNumber{"顧客番号", 92, 111};
constexpr Field kResultCode{"振替結果コード", 112, 112};
constexpr Field kDataRest{"ダミー", 113, 120};
constexpr Field kDataLayout[] = {kDivision,   kBankNumber,    kBankName,    kBranchNumber,
                                 kBranchName, kDataDummy,     kAccountType, kAccountNumber,
                                 kHolderName, kAmount,        kNewCode,     kCustomerNumber,
                                 kResultCode, kDataRest};

// Trailer (データ区分 8).
constexpr Field kTotalCount{"合計件数", 2, 7};
constexpr Field kTotalAmount{"合計金額", 8, 19};
constexpr Field kDebitedCount{"振替済件数", 20, 25};
constexpr Field kDebitedAmount{"振替済金額", 26, 37};
constexpr Field kFailedCount{"振替不能件数", 38, 43};
constexpr Field kFailedAmount{"振替不能金額", 44, 55};
constexpr Field kTrailerRest{"ダミー", 56, 120};
constexpr Field kTrailerLayout[] = {kDivision,      kTotalCount,  kTotalAmount,
                                    kDebitedCount,  kDebitedAmount, kFailedCount,
                                    kFailedAmount,  kTrailerRest};

// End (データ区分 9).
constexpr Field kEndRest{"ダミー", 2, 120};
constexpr Field kEndLayout[] = {kDivision, kEndRest};

// Never returns, so a caller can use it in the middle of a check without a value to return
// afterwards.
[[noreturn]] void failField(int line, char division, const Field& field, const QString& reason) {
  throw DebitFileError(line, field.name, ZenginFieldFailure(line, division, field, reason));
}

// For faults of a whole record, such as its length: the field name stays empty.
[[noreturn]] void failRecord(int line, char division, const QString& reason) {
  throw DebitFileError(line, {}, ZenginRecordPlace(line, division) + ": " + reason);
}

// The field covering a column, for messages. Column 95 of a data record gives 顧客番号; the same
// column of a header gives 取引支店名. An unknown データ区分 has no layout, so its faults are put down to
// column 1.
const Field& fieldAt(char division, int position) {
  // Takes the array by reference to keep its length, which differs between the layouts and which
  // the range loop needs.
  const auto find = [position](const auto& layout) -> const Field& {
    for (const Field& field : layout)
      if (position >= field.from && position <= field.to) return field;
    return kDivision;
  };
  switch (division) {
    case '1': return find(kHeaderLayout);
    case '2': return find(kDataLayout);
    case '8': return find(kTrailerLayout);
    case '9': return find(kEndLayout);
    default: return kDivision;
  }
}

// The records without their line ends.  Whether records are followed by
// CR LF is told by the bytes after the first record; every record then
// follows that, the last one may go without.
QList<QByteArray> splitRecords(const QByteArray& bytes) {
  // A file of exactly one record has no byte to tell by and counts as one without line ends.
  const bool withLineEnds = bytes.size() > kDebitRecordLength && IsZenginLineEnd(bytes[kDebitRecordLength]);
  QList<QByteArray> records;
  qsizetype position = 0;
  while (position < bytes.size()) {
    const int number = records.size() + 1;
    const QByteArray record = bytes.mid(position, kDebitRecordLength);
    const char division = record.isEmpty() ? ' ' : record[0];
    // The bytes are checked before the length, so a record cut short by a line end is reported
    // with its real length. With a first record of 118 bytes and CR LF, the CR turns up at i = 118
    // and the message says 118 bytes.
    for (int i = 0; i < record.size(); ++i) {
      const auto byte = static_cast<unsigned char>(record[i]);
      if (IsZenginLineEnd(record[i])) {
        failRecord(number, division,
                   QString("長さが%1バイトで、%2バイトではありません。").arg(i).arg(kDebitRecordLength));
      }
      if (!IsZenginByte(byte)) {
        // When the first byte itself is bad there is no usable データ区分, so a blank stands in for it.
        failField(number, i == 0 ? ' ' : division, fieldAt(division, i + 1),
                  QString("%1桁目に半角文字でないバイト（0x%2）があります。")
                      .arg(i + 1)
                      .arg(QString::number(byte, 16).toUpper().rightJustified(2, '0')));
      }
    }
    // mid() stops at the end of the data, so this can happen to the last record alone; a short
    // record before it fails on its line end above or on the データ区分 of the next.
    if (record.size() < kDebitRecordLength) {
      failRecord(number, division,
                 QString("長さが%1バイトで、%2バイトではありません。")
                     .arg(record.size())
                     .arg(kDebitRecordLength));
    }
    // A record that is not one of the four kinds has most likely slipped:
    // the one before it was longer or shorter than the layout.
    if (ZenginRecordKindName(division).isEmpty())
      failField(number, division, kDivision,
                QString("「%1」はデータ区分ではありません。").arg(QChar(division)));
    position += kDebitRecordLength;
    // Nothing is required after the last record. If CR LF does follow it, position reaches the end
    // and the loop stops without adding an empty record.
    if (position < bytes.size()) {
      if (withLineEnds) {
        // A lone CR or LF is refused, even at the very end of the file.
        if (bytes.mid(position, 2) != "\r\n")
          failRecord(number, division, "レコードの後の改行がCR LFではありません。");
        position += 2;
      } else if (IsZenginLineEnd(bytes[position])) {
        failRecord(number, division, "改行のあるレコードとないレコードが混じっています。");
      }
    }
    records << record;
  }
  return records;
}

// One record's fields, decoded from Shift_JIS.
class RecordFields {
 public:
  // Keeps references to the record and the decoder, so both must outlive the object. The record
  // must not be empty, because its first byte is read here.
  RecordFields(const QByteArray& record, int number, QStringDecoder& decoder)
      : record_(record), number_(number), division_(record[0]), decoder_(decoder) {}

  int number() const { return number_; }

  // The field's characters as they stand.
  QString text(const Field& field) const {
    return decoder_.decode(bytes(field));
  }
  // Without the blanks a C field is padded with.
  QString trimmed(const Field& field) const {
    QString value = text(field);
    while (value.endsWith(' ')) value.chop(1);
    return value;
  }
  // An N field: digits only.
  qint64 number(const Field& field) const {
    // Blanks and signs are refused along with letters, so a field left blank is an error and not
    // zero, and no value is negative. The widest field read this way has 12 digits, well within
    // qint64.
    const QByteArray digits = bytes(field);
    for (char c : digits)
      if (c < '0' || c > '9') fail(field, "数字ではありません（「" + text(field) + "」）。");
    return digits.toLongLong();
  }

  [[noreturn]] void fail(const Field& field, const QString& reason) const {
    failField(number_, division_, field, reason);
  }

 private:
  QByteArray bytes(const Field& field) const {
    // Columns count from 1 and mid() from 0: 引落金額, 81 to 90, becomes mid(80, 10).
    return record_.mid(field.from - 1, field.to - field.from + 1);
  }

  const QByteArray& record_;
  int number_;
  char division_;
  QStringDecoder& decoder_;
};

DebitHeader readHeader(const RecordFields& r) {
  DebitHeader header;
  // Checked before the other fields, so that a file of another kind is told to be one instead of
  // failing on some later field.
  header.kindCode = r.text(kKindCode);
  if (header.kindCode != "91")
    r.fail(kKindCode, "91（口座振替）ではありません（「" + header.kindCode +
                          "」）。口座振替の結果ファイルではないようです。");
  header.codeDivision = r.text(kCodeDivision);
  header.consignorCode = r.trimmed(kConsignorCode);
  header.consignorName = r.trimmed(kConsignorName);
  const qint64 monthDay = r.number(kDebitDate);
  // MMDD is read as one number: 0930 gives 930, hence month 9 and day 30. Month 0 goes into the
  // date check as 13, which is no month either, so 0015 is refused.
  header.debitMonth = static_cast<int>(monthDay / 100);
  header.debitDay = static_cast<int>(monthDay % 100);
  // A leap year, so that 29 February is a date.
  if (!QDate(2000, header.debitMonth == 0 ? 13 : header.debitMonth, header.debitDay).isValid())
    r.fail(kDebitDate, "月日ではありません（「" + r.text(kDebitDate) + "」）。");
  header.bankNumber = r.text(kHeaderBankNumber);
  header.bankName = r.trimmed(kHeaderBankName);
  header.branchNumber = r.text(kHeaderBranchNumber);
  header.branchName = r.trimmed(kHeaderBranchName);
  return header;
}

// At least one digit is needed, so an all-blank number is refused. Where the blanks stand is not
// checked: they may lead, trail or lie between digits.
bool isDigitsAndBlanks(const QString& text) {
  bool anyDigit = false;
  for (QChar c : text) {
    if (c >= '0' && c <= '9') anyDigit = true;
    else if (c != ' ') return false;
  }
  return anyDigit;
}

DebitRecord readData(const RecordFields& r) {
  DebitRecord record;
  record.recordNumber = r.number();
  // Bank, branch and account numbers stay text, because their leading zeros count: 0001 must not
  // become 1.
  record.bankNumber = r.text(kBankNumber);
  record.bankName = r.trimmed(kBankName);
  record.branchNumber = r.text(kBranchNumber);
  record.branchName = r.trimmed(kBranchName);
  record.accountType = r.text(kAccountType);
  record.accountNumber = r.text(kAccountNumber);
  record.holderName = r.trimmed(kHolderName);
  record.amount = Money::fromYen(r.number(kAmount));
  record.newCode = r.text(kNewCode);
  // Kept untrimmed, since the customer-number rule may compare the last characters as they stand.
  record.customerNumber = r.text(kCustomerNumber);
  // Some agents pad the number with blanks instead of zeros.
  if (!isDigitsAndBlanks(record.customerNumber))
    r.fail(kCustomerNumber, "数字ではありません（「" + record.customerNumber + "」）。");
  record.resultCode = r.text(kResultCode).at(0);
  // Agents use codes of their own, digits or letters: shown as unknown.  A
  // blank or a sign is no code at all.
  const QChar code = record.resultCode;
  // A code such as B passes, counts as not debited and is shown as 不明; a lower-case letter is
  // refused.
  if (!((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')))
    r.fail(kResultCode, QString("振替結果コードではありません（「%1」）。").arg(code));
  return record;
}

DebitTrailer readTrailer(const RecordFields& r) {
  DebitTrailer trailer;
  trailer.recordNumber = r.number();
  // The count fields have six digits, so the cast to int loses nothing.
  trailer.totalCount = static_cast<int>(r.number(kTotalCount));
  trailer.totalAmount = Money::fromYen(r.number(kTotalAmount));
  trailer.debitedCount = static_cast<int>(r.number(kDebitedCount));
  trailer.debitedAmount = Money::fromYen(r.number(kDebitedAmount));
  trailer.failedCount = static_cast<int>(r.number(kFailedCount));
  trailer.failedAmount = Money::fromYen(r.number(kFailedAmount));
  return trailer;
}

// The trailer's totals against the data records.
void checkTotals(const DebitTrailer& trailer, const QList<DebitRecord>& records) {
  // Failed means any code other than 0, unknown ones included. Records of 5,000 with code 0, 3,000
  // with code 1 and 2,000 with code E must give totals of 3 and 10,000 yen, debited 1 and 5,000,
  // failed 2 and 5,000. Without data records every total must be zero.
  int debitedCount = 0;
  Money total, debited;
  for (const DebitRecord& record : records) {
    total += record.amount;
    if (IsDebited(record.resultCode)) {
      ++debitedCount;
      debited += record.amount;
    }
  }
  const int failedCount = static_cast<int>(records.size()) - debitedCount;
  const Money failed = total - debited;
  const auto checkCount = [&](const Field& field, int stated, int counted, const char* what) {
    if (stated != counted)
      failField(trailer.recordNumber, '8', field,
                QString("%1件とありますが、%2は%3件です。").arg(stated).arg(what).arg(counted));
  };
  const auto checkAmount = [&](const Field& field, Money stated, Money summed, const char* what) {
    if (stated != summed)
      failField(trailer.recordNumber, '8', field,
                YenText(stated) + "とありますが、" + what + "の合計は" + YenText(summed) + "です。");
  };
  // The first mismatch ends the check, so the totals come before their parts: a missing record is
  // reported against 合計件数.
  checkCount(kTotalCount, trailer.totalCount, static_cast<int>(records.size()), "データ・レコード");
  checkAmount(kTotalAmount, trailer.totalAmount, total, "データ・レコード");
  checkCount(kDebitedCount, trailer.debitedCount, debitedCount, "振替済のデータ・レコード");
  checkAmount(kDebitedAmount, trailer.debitedAmount, debited, "振替済のデータ・レコード");
  checkCount(kFailedCount, trailer.failedCount, failedCount, "振替済でないデータ・レコード");
  checkAmount(kFailedAmount, trailer.failedAmount, failed, "振替済でないデータ・レコード");
}

// Puts a record out of place down to its データ区分, the field that shows it.
[[noreturn]] void failOrder(int record, char division, const QString& expected) {
  failField(record, division, kDivision, expected);
}

}  // namespace

DebitFileError::DebitFileError(int record, const QString& field, const QString& message)
    : InputError(message), record_(record), field_(field) {}

DebitResultFile ReadDebitResultFile(const QByteArray& bytes) {
  // Past this line there is at least one record, so division(0) can be read.
  if (bytes.isEmpty()) throw DebitFileError(0, {}, "ファイルが空です。");
  const QList<QByteArray> records = splitRecords(bytes);
  QStringDecoder decoder("Shift_JIS");
  // Qt decodes Shift_JIS only when built with a library that knows it, such as ICU, so its absence
  // is reported instead of yielding empty text.
  if (!decoder.isValid()) throw DebitFileError(0, {}, "Shift_JISの文字を読む仕組みがありません。");
  const auto fields = [&](int index) { return RecordFields(records[index], index + 1, decoder); };
  const auto division = [&](int index) { return records[index][0]; };
  const int count = static_cast<int>(records.size());

  DebitResultFile file;
  if (division(0) != '1') failOrder(1, division(0), "ヘッダー・レコード（データ区分1）で始まっていません。");
  file.header = readHeader(fields(0));

  // From here index is the next record to judge, and it is compared with count before
  // division(index) reads it. The loop may take no data record at all.
  int index = 1;
  for (; index < count && division(index) == '2'; ++index) file.records << readData(fields(index));
  if (index == count)
    throw DebitFileError(index + 1, {}, QString::number(index + 1) +
                                            "行目: トレーラー・レコード（データ区分8）がありません。");
  if (division(index) != '8')
    failOrder(index + 1, division(index),
              "データ・レコードの後はトレーラー・レコード（データ区分8）のはずです。");
  file.trailer = readTrailer(fields(index));
  checkTotals(file.trailer, file.records);

  ++index;
  if (index == count)
    throw DebitFileError(index + 1, {}, QString::number(index + 1) +
                                            "行目: エンド・レコード（データ区分9）がありません。");
  // One header, its data and one trailer make a file; a second header after the trailer is refused
  // here.
  if (division(index) != '9')
    failOrder(index + 1, division(index),
              "トレーラー・レコードの後はエンド・レコード（データ区分9）のはずです。");
  ++index;
  if (index < count)
    failOrder(index + 1, division(index), "エンド・レコードの後にレコードがあります。");
  return file;
}

// The trailer check and the preview both rely on this test, so the two agree on which records
// count as debited.
bool IsDebited(QChar resultCode) { return resultCode == '0'; }

// Code 0 has a text too, although the preview asks for one only when a record was not debited.
QString DebitResultText(QChar resultCode) {
  switch (resultCode.unicode()) {
    case '0': return "振替済";
    case '1': return "資金不足";
    case '2': return "取引なし";
    case '3': return "預金者の都合による振替停止";
    case '4': return "預金口座振替依頼書なし";
    case '8': return "委託者の都合による振替停止";
    case '9': return "その他";
    default: return "不明";
  }
}
