#pragma once
// The bank's files of incoming transfers: 全銀協 振込入金通知 (種別 01) and
// 入出金取引明細 (種別 03), records of 200 bytes with or without CR LF, in the
// order header (1), data (2) ..., trailer (8), end (9); JIS X 0201 text and
// dates as era YYMMDD.  And a bank's CSV export read through the office's
// column mapping (transfer_csv.h).  Both give the same transfers.
//
// The reader refuses a file whole, with a message that names the line and
// the field: an EBCDIC file, a record of another length, a field that is
// not what the layout says, a trailer whose count or total disagrees.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "core/errors.h"
#include "core/money.h"

inline constexpr int kTransferRecordLength = 200;

// Why a file was refused.  `line` counted from 1 (0: the file as a whole);
// `field` the field's name, empty for the record as a whole.
class TransferFileError : public InputError {
 public:
  TransferFileError(int line, const QString& field, const QString& message);
  int line() const { return line_; }
  const QString& field() const { return field_; }

 private:
  int line_;
  QString field_;
};

enum class TransferFileKind { Notice01, Statement03, Csv };

// The office's account the transfers came into, as the file's header says.
struct TransferAccount {
  QString bankCode;
  QString bankName;
  QString branchCode;
  QString branchName;
  QString accountType;    // 預金種目
  QString accountNumber;  // without leading zeros: 01 gives 7 digits, 03 gives 10
  QString accountName;
};

struct Transfer {
  int line = 0;              // the line of the file, counted from 1
  QString inquiryNumber;     // 照会番号; empty in a CSV
  QDate date;                // 勘定日
  Money amount;
  QString payerName;         // 振込依頼人名 as it stands, trailing blanks removed
};

struct TransferFile {
  TransferFileKind kind = TransferFileKind::Notice01;
  TransferAccount account;
  QDate from;  // 勘定日(自) and (至); a CSV's first and last date
  QDate to;
  // The patients' transfers in file order: 01's records not reversed, 03's
  // incoming transfers (入払区分 1, 取引区分 11).
  QList<Transfer> transfers;
};

// Reads a whole 01 or 03 file; throws TransferFileError.
TransferFile ReadTransferFile(const QByteArray& bytes);

// Whether the bytes look like a 全銀協 file rather than a CSV: the first
// byte is a データ区分 "1" and the first record is 200 bytes long.
bool IsZenginTransferFile(const QByteArray& bytes);

// An era date YYMMDD: 令和 when that gives a day from 1 May 2019 that is not
// more than a year after `today`, else 平成 up to 30 April 2019.  Invalid
// (null) for anything else.
QDate EraYymmdd(const QString& digits, const QDate& today = QDate::currentDate());

// The account number as compared between files: digits without leading zeros.
QString AccountNumberKey(const QString& number);
