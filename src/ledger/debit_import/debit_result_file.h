#pragma once
// The bank's automatic-debit result file (全銀協 預金口座振替, 種別コード 91):
// records of 120 bytes, each optionally followed by CR LF, in the order
// header (1), data (2) ..., trailer (8), end (9).  Text is half-width
// Shift_JIS: digits, upper-case letters and JIS X 0201 kana.  Positions in
// the comments and messages count from 1.
//
// The reader only reads: it checks what the layout fixes (lengths, line
// ends, order, the numeric fields it uses, the trailer's totals) and refuses
// a file with a message that names the record (line) and the field.

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/errors.h"
#include "core/money.h"

inline constexpr int kDebitRecordLength = 120;

// Why a file was refused.  `record` is the line, counted from 1 (0: the file
// as a whole); `field` the field's name, empty for the record as a whole.
// message(), the full text to show: "3行目（データ・レコード）の引落金額（81～90桁目）: …".
class DebitFileError : public InputError {
 public:
  DebitFileError(int record, const QString& field, const QString& message);
  int record() const { return record_; }
  const QString& field() const { return field_; }

 private:
  int record_;
  QString field_;
};

struct DebitHeader {
  QString kindCode;        // 種別コード, always "91" once read
  QString codeDivision;    // コード区分
  QString consignorCode;   // 委託者コード
  QString consignorName;   // 委託者名
  int debitMonth = 0;      // 引落日 MMDD: the file gives no year
  int debitDay = 0;
  QString bankNumber;
  QString bankName;
  QString branchNumber;
  QString branchName;
};

struct DebitRecord {
  int recordNumber = 0;    // the line in the file
  QString bankNumber;
  QString bankName;
  QString branchNumber;
  QString branchName;
  QString accountType;     // 預金種目
  QString accountNumber;
  QString holderName;      // 預金者名, half-width kana, trailing blanks removed
  Money amount;            // 引落金額, whole yen
  QString newCode;         // 新規コード
  QString customerNumber;  // 顧客番号: all 20 characters as they stand
  QChar resultCode;        // 振替結果コード
};

struct DebitTrailer {
  int recordNumber = 0;
  int totalCount = 0;
  Money totalAmount;
  int debitedCount = 0;
  Money debitedAmount;
  int failedCount = 0;
  Money failedAmount;
};

struct DebitResultFile {
  DebitHeader header;
  QList<DebitRecord> records;
  DebitTrailer trailer;
};

// Reads a whole file; throws DebitFileError for anything it refuses.
DebitResultFile ReadDebitResultFile(const QByteArray& bytes);

// 振替結果コード: "0" is the only code that was debited.
bool IsDebited(QChar resultCode);
// 振替済, 資金不足, 取引なし, 預金者の都合による振替停止, 預金口座振替依頼書なし,
// 委託者の都合による振替停止, その他; 不明 for any other code.
QString DebitResultText(QChar resultCode);
