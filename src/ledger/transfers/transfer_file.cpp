#include "ledger/transfers/transfer_file.h"

#include <QStringDecoder>
#include <algorithm>
#include <vector>

#include "ledger/common/zengin_record.h"

namespace {

using Field = ZenginField;

constexpr Field kDivision{"データ区分", 1, 1};
constexpr Field kKindCode{"種別コード", 2, 3};
constexpr Field kCodeDivision{"コード区分", 4, 4};
constexpr Field kFrom{"勘定日(自)", 11, 16};
constexpr Field kTo{"勘定日(至)", 17, 22};
constexpr Field kBankCode{"銀行コード", 23, 26};
constexpr Field kBankName{"銀行名", 27, 41};
constexpr Field kBranchCode{"支店コード", 42, 44};
constexpr Field kBranchName{"支店名", 45, 59};

// 01 header, data and trailer.
constexpr Field kNoticeAccountType{"預金種目", 60, 60};
constexpr Field kNoticeAccount{"口座番号", 61, 67};
constexpr Field kNoticeAccountName{"口座名", 68, 107};
constexpr Field kNoticeInquiry{"照会番号", 2, 7};
constexpr Field kNoticeDate{"勘定日", 8, 13};
constexpr Field kNoticeAmount{"金額", 20, 29};
constexpr Field kNoticePayer{"振込依頼人名", 50, 97};
constexpr Field kNoticeCancel{"取消区分", 128, 128};
constexpr Field kNoticeCount{"件数", 2, 7};
constexpr Field kNoticeTotal{"合計金額", 8, 19};
constexpr Field kNoticeCancelCount{"取消件数", 20, 25};
constexpr Field kNoticeCancelTotal{"取消金額", 26, 37};

// 03 header, data and trailer.
constexpr Field kStatementAccountType{"預金種目", 63, 63};
constexpr Field kStatementAccount{"口座番号", 64, 73};
constexpr Field kStatementAccountName{"口座名", 74, 113};
constexpr Field kStatementInquiry{"照会番号", 2, 9};
constexpr Field kStatementDate{"勘定日", 10, 15};
constexpr Field kInOut{"入払区分", 22, 22};
constexpr Field kDealing{"取引区分", 23, 24};
constexpr Field kStatementAmount{"取引金額", 25, 36};
constexpr Field kStatementPayer{"振込依頼人名", 82, 129};
constexpr Field kInCount{"入金件数", 2, 7};
constexpr Field kInTotal{"入金額合計", 8, 20};
constexpr Field kOutCount{"出金件数", 21, 26};
constexpr Field kOutTotal{"出金額合計", 27, 39};
constexpr Field kRecordCount{"データレコード件数", 55, 61};

[[noreturn]] void failField(int line, char division, const Field& field, const QString& reason) {
  throw TransferFileError(line, field.name, ZenginFieldFailure(line, division, field, reason));
}

[[noreturn]] void failLine(int line, char division, const QString& reason) {
  throw TransferFileError(line, {}, ZenginRecordPlace(line, division) + ": " + reason);
}

QString lengthText(qsizetype length) {
  return QString("長さが%1バイトで、%2バイトではありません。").arg(length).arg(kTransferRecordLength);
}

// One record's bytes checked: its length and its characters.
void checkRecord(const QByteArray& record, int line) {
  const char division = record.isEmpty() ? ' ' : record[0];
  for (int i = 0; i < record.size(); ++i) {
    if (IsZenginLineEnd(record[i])) failLine(line, division, lengthText(i));
    const auto byte = static_cast<unsigned char>(record[i]);
    if (!IsZenginByte(byte))
      failLine(line, division,
               QString("%1桁目に半角文字でないバイト（0x%2）があります。")
                   .arg(i + 1)
                   .arg(QString::number(byte, 16).toUpper().rightJustified(2, '0')));
  }
  if (record.size() < kTransferRecordLength) failLine(line, division, lengthText(record.size()));
  if (ZenginRecordKindName(division).isEmpty())
    failField(line, division, kDivision, QString("「%1」はデータ区分ではありません。").arg(QChar(division)));
}

// The records without their line ends.  The bytes after the first record
// tell whether records are followed by CR LF; every record then follows
// that, the last one may go without.
QList<QByteArray> splitRecords(const QByteArray& bytes) {
  const bool withLineEnds =
      bytes.size() > kTransferRecordLength && IsZenginLineEnd(bytes[kTransferRecordLength]);
  QList<QByteArray> records;
  qsizetype position = 0;
  while (position < bytes.size()) {
    const int line = static_cast<int>(records.size()) + 1;
    const QByteArray record = bytes.mid(position, kTransferRecordLength);
    checkRecord(record, line);
    position += kTransferRecordLength;
    if (position < bytes.size()) {
      if (withLineEnds) {
        if (bytes.mid(position, 2) != "\r\n")
          failLine(line, record[0], "レコードの後の改行がCR LFではありません。");
        position += 2;
      } else if (IsZenginLineEnd(bytes[position])) {
        failLine(line, record[0], "改行のあるレコードとないレコードが混じっています。");
      }
    }
    records << record;
  }
  return records;
}

class RecordFields {
 public:
  RecordFields(const QByteArray& record, int line, QStringDecoder& decoder)
      : record_(record), line_(line), division_(record[0]), decoder_(decoder) {}

  int line() const { return line_; }
  QString text(const Field& field) const { return decoder_.decode(bytes(field)); }
  QString trimmed(const Field& field) const {
    QString value = text(field);
    while (value.endsWith(' ')) value.chop(1);
    return value;
  }
  qint64 number(const Field& field) const {
    const QByteArray digits = bytes(field);
    for (char c : digits)
      if (c < '0' || c > '9') fail(field, "数字ではありません（「" + text(field) + "」）。");
    return digits.toLongLong();
  }
  QDate date(const Field& field) const {
    number(field);
    const QDate day = EraYymmdd(text(field));
    if (!day.isValid()) fail(field, "和暦の年月日ではありません（「" + text(field) + "」）。");
    return day;
  }
  [[noreturn]] void fail(const Field& field, const QString& reason) const {
    failField(line_, division_, field, reason);
  }

 private:
  QByteArray bytes(const Field& field) const {
    return record_.mid(field.from - 1, field.to - field.from + 1);
  }

  const QByteArray& record_;
  int line_;
  char division_;
  QStringDecoder& decoder_;
};

// The header's fields shared by both kinds, and its kind.
TransferFile readHeader(const RecordFields& r) {
  TransferFile file;
  const QString kind = r.text(kKindCode);
  if (kind == "01") file.kind = TransferFileKind::Notice01;
  else if (kind == "03") file.kind = TransferFileKind::Statement03;
  else
    r.fail(kKindCode, "01（振込入金通知）でも03（入出金取引明細）でもありません（「" + kind + "」）。");
  if (r.text(kCodeDivision) == "1")
    r.fail(kCodeDivision, "EBCDICのファイルです。JISのファイルを銀行から受け取ってください。");
  file.from = r.date(kFrom);
  file.to = r.date(kTo);
  file.account.bankCode = r.text(kBankCode);
  file.account.bankName = r.trimmed(kBankName);
  file.account.branchCode = r.text(kBranchCode);
  file.account.branchName = r.trimmed(kBranchName);
  const bool notice = file.kind == TransferFileKind::Notice01;
  file.account.accountType = r.text(notice ? kNoticeAccountType : kStatementAccountType);
  file.account.accountNumber =
      AccountNumberKey(r.text(notice ? kNoticeAccount : kStatementAccount));
  file.account.accountName = r.trimmed(notice ? kNoticeAccountName : kStatementAccountName);
  return file;
}

Transfer readTransfer(const RecordFields& r, const Field& inquiry, const Field& date,
                      const Field& amount, const Field& payer) {
  Transfer transfer;
  transfer.line = r.line();
  transfer.inquiryNumber = r.text(inquiry);
  transfer.date = r.date(date);
  transfer.amount = Money::fromYen(r.number(amount));
  transfer.payerName = r.trimmed(payer);
  return transfer;
}

void checkCount(const RecordFields& r, const Field& field, qint64 counted, const QString& what) {
  if (r.number(field) != counted)
    r.fail(field, QString("%1件とありますが、%2は%3件です。").arg(r.number(field)).arg(what).arg(counted));
}

void checkAmount(const RecordFields& r, const Field& field, Money summed, const QString& what) {
  const Money stated = Money::fromYen(r.number(field));
  if (stated != summed)
    r.fail(field, YenText(stated) + "とありますが、" + what + "の合計は" + YenText(summed) + "です。");
}

// 01: every record is a transfer; a reversal (取消区分 1) takes back the
// earlier one of its 照会番号.  The trailer counts the transfers and the
// reversals apart.
void readNoticeData(const std::vector<RecordFields>& data, const RecordFields& trailer,
                    TransferFile& file) {
  QList<Transfer> transfers;
  int reversals = 0;
  Money reversed, total;
  for (const RecordFields& r : data) {
    Transfer transfer = readTransfer(r, kNoticeInquiry, kNoticeDate, kNoticeAmount, kNoticePayer);
    const QString cancel = r.text(kNoticeCancel);
    if (cancel == "1") {
      ++reversals;
      reversed += transfer.amount;
      const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
        return t.inquiryNumber == transfer.inquiryNumber;
      });
      if (it == transfers.end())
        r.fail(kNoticeCancel, "取り消す照会番号 " + transfer.inquiryNumber + " の振込がありません。");
      transfers.erase(it);
    } else if (cancel == "0" || cancel == " ") {
      total += transfer.amount;
      transfers << transfer;
    } else {
      r.fail(kNoticeCancel, "0か1ではありません（「" + cancel + "」）。");
    }
  }
  checkCount(trailer, kNoticeCount, static_cast<qint64>(data.size()) - reversals, "取消でないデータ・レコード");
  checkAmount(trailer, kNoticeTotal, total, "取消でないデータ・レコード");
  checkCount(trailer, kNoticeCancelCount, reversals, "取消のデータ・レコード");
  checkAmount(trailer, kNoticeCancelTotal, reversed, "取消のデータ・レコード");
  file.transfers = transfers;
}

// 03: only incoming transfers are patients' payments; the trailer counts
// every incoming and outgoing record.
void readStatementData(const std::vector<RecordFields>& data, const RecordFields& trailer,
                       TransferFile& file) {
  int inCount = 0, outCount = 0;
  Money inTotal, outTotal;
  for (const RecordFields& r : data) {
    const Transfer transfer =
        readTransfer(r, kStatementInquiry, kStatementDate, kStatementAmount, kStatementPayer);
    const QString inOut = r.text(kInOut);
    r.number(kDealing);
    if (inOut == "1") {
      ++inCount;
      inTotal += transfer.amount;
      if (r.text(kDealing) == "11") file.transfers << transfer;
    } else if (inOut == "2") {
      ++outCount;
      outTotal += transfer.amount;
    } else {
      r.fail(kInOut, "1（入金）か2（出金）ではありません（「" + inOut + "」）。");
    }
  }
  checkCount(trailer, kInCount, inCount, "入金のデータ・レコード");
  checkAmount(trailer, kInTotal, inTotal, "入金のデータ・レコード");
  checkCount(trailer, kOutCount, outCount, "出金のデータ・レコード");
  checkAmount(trailer, kOutTotal, outTotal, "出金のデータ・レコード");
  checkCount(trailer, kRecordCount, static_cast<qint64>(data.size()), "データ・レコード");
}

[[noreturn]] void failOrder(int line, char division, const QString& expected) {
  failField(line, division, kDivision, expected);
}

// EBCDIC digits are F0–F9: a file whose first byte is F1 is an EBCDIC header.
bool looksEbcdic(const QByteArray& bytes) {
  return static_cast<unsigned char>(bytes[0]) == 0xF1;
}

}  // namespace

TransferFileError::TransferFileError(int line, const QString& field, const QString& message)
    : InputError(message), line_(line), field_(field) {}

QString AccountNumberKey(const QString& number) {
  QString key = number.trimmed();
  while (key.size() > 1 && key.startsWith('0')) key.remove(0, 1);
  return key;
}

QDate EraYymmdd(const QString& digits, const QDate& today) {
  if (digits.size() != 6) return {};
  const int yy = digits.left(2).toInt();
  const int mm = digits.mid(2, 2).toInt();
  const int dd = digits.mid(4, 2).toInt();
  const QDate reiwa(2018 + yy, mm, dd);
  if (reiwa.isValid() && reiwa >= QDate(2019, 5, 1) && reiwa <= today.addYears(1)) return reiwa;
  const QDate heisei(1988 + yy, mm, dd);
  if (yy >= 1 && heisei.isValid() && heisei <= QDate(2019, 4, 30)) return heisei;
  return {};
}

bool IsZenginTransferFile(const QByteArray& bytes) {
  if (bytes.isEmpty()) return false;
  if (looksEbcdic(bytes)) return true;
  return bytes[0] == '1' && bytes.size() >= kTransferRecordLength &&
         (bytes.size() == kTransferRecordLength || !bytes.left(kTransferRecordLength).contains('\n'));
}

TransferFile ReadTransferFile(const QByteArray& bytes) {
  if (bytes.isEmpty()) throw TransferFileError(0, {}, "ファイルが空です。");
  if (looksEbcdic(bytes))
    throw TransferFileError(1, kCodeDivision.name,
                            "1行目: EBCDICのファイルです。JISのファイルを銀行から受け取ってください。");
  const QList<QByteArray> records = splitRecords(bytes);
  QStringDecoder decoder("Shift_JIS");
  std::vector<RecordFields> fields;
  fields.reserve(records.size());
  for (int i = 0; i < records.size(); ++i) fields.emplace_back(records[i], i + 1, decoder);
  const auto division = [&](int index) { return records[index][0]; };
  const int count = static_cast<int>(records.size());

  if (division(0) != '1') failOrder(1, division(0), "ヘッダー・レコード（データ区分1）で始まっていません。");
  TransferFile file = readHeader(fields[0]);
  int index = 1;
  while (index < count && division(index) == '2') ++index;
  if (index == count)
    throw TransferFileError(index + 1, {}, QString::number(index + 1) +
                                               "行目: トレーラー・レコード（データ区分8）がありません。");
  if (division(index) != '8')
    failOrder(index + 1, division(index), "データ・レコードの後はトレーラー・レコード（データ区分8）のはずです。");
  const std::vector<RecordFields> data(fields.begin() + 1, fields.begin() + index);
  if (file.kind == TransferFileKind::Notice01) readNoticeData(data, fields[index], file);
  else readStatementData(data, fields[index], file);
  ++index;
  if (index == count)
    throw TransferFileError(index + 1, {}, QString::number(index + 1) +
                                               "行目: エンド・レコード（データ区分9）がありません。");
  if (division(index) != '9')
    failOrder(index + 1, division(index), "トレーラー・レコードの後はエンド・レコード（データ区分9）のはずです。");
  if (index + 1 < count)
    failOrder(index + 2, division(index + 1), "エンド・レコードの後にレコードがあります。");
  return file;
}
