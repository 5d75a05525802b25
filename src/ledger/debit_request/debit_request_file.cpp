/*
 * Lays out a debit request as fixed-width records: a header from the settings, one data record a
 * row, a trailer and an end record. The request... helpers pad each field to its width, and the
 * header, data and trailer records are measured before they are kept. Count and total in the
 * trailer come from the rows written, not from the request's own total. A field that cannot be
 * written throws, so the caller gets the complete bytes or none; optional bank names fall back to
 * blanks instead.
 */
#include "ledger/debit_request/debit_request_file.h"

#include <QRegularExpression>

#include "core/bank_kana.h"
#include "ledger/accounts/zengin_table.h"

namespace {

// Digits, right-aligned and zero-filled to `width`.
QByteArray requestDigits(const QString& field, const QString& digits, int width) {
  // Empty passes and becomes zeros; "12" at width 4 becomes "0012". Too many digits are refused,
  // as rightJustified would leave them whole and shift the fields behind.
  static const QRegularExpression form(QStringLiteral("^[0-9]*$"));
  if (!form.match(digits).hasMatch() || digits.size() > width)
    throw InputError(QString("%1: %2桁までの数字です（%3）。").arg(field).arg(width).arg(digits));
  return digits.toLatin1().rightJustified(width, '0');
}

// Does not check the width; callers keep the value within it beforehand.
QByteArray requestNumber(qint64 value, int width) {
  return QByteArray::number(value).rightJustified(width, '0');
}

// Text in the bank's characters, left-aligned and blank-filled.
QByteArray requestText(const BankTextField& field, const QString& text) {
  if (const QString refusal = BankTextRefusal(field, text); !refusal.isEmpty()) throw InputError(refusal);
  return BankKanaBytes(text).leftJustified(field.limit, ' ');
}

// A bank or branch name of the table in the bank's characters, 15 bytes;
// blank when not asked for, unknown or not convertible.
QByteArray tableName(bool asked, const std::optional<QString>& kana) {
  QByteArray bytes;
  if (asked && kana) {
    try {
      // The cut follows the conversion, so it counts bytes as the record does. A name that does
      // not convert leaves blanks and does not stop the file.
      bytes = BankKanaBytes(ToBankKana(*kana)).left(15);
    } catch (const BankKanaError&) {
      bytes.clear();
    }
  }
  return bytes.leftJustified(15, ' ');
}

// A logic_error, not an InputError: a wrong length means the layout in this code is off, which no
// user input can mend.
void checkLength(const QByteArray& record) {
  if (record.size() != 120) throw std::logic_error("a debit request record is not 120 bytes");
}

}  // namespace

QByteArray DebitRequestBytes(const DebitRequest& request, const DebitSettings& settings) {
  QList<QByteArray> records;
  {
    // The other fields come to 80 bytes, which leaves 40 for the consignor's name.
    QByteArray r = "191";
    r += "0";  // コード区分: JIS
    r += requestDigits("委託者コード", settings.consignorCode, 10);
    r += requestText(kConsignorNameField, settings.consignorName);
    // The year is not sent, which is why ResultDebitDate has to find it again for a result.
    r += request.debitDate.toString("MMdd").toLatin1();
    r += requestDigits("取引銀行番号", settings.bankCode, 4);
    r += tableName(settings.bankNames, ZenginBankKana(settings.bankCode));
    r += requestDigits("取引支店番号", settings.branchCode, 3);
    r += tableName(settings.bankNames, ZenginBranchKana(settings.bankCode, settings.branchCode));
    r += requestDigits("預金種目", settings.accountType, 1);
    r += requestDigits("口座番号", settings.accountNumber, 7);
    r += QByteArray(17, ' ');
    checkLength(r);
    records << r;
  }
  qint64 total = 0;
  for (const DebitRequestRow& row : request.rows) {
    const QString place = "利用者 " + row.patientCode + " の";
    // BuildDebitRequest already leaves such rows out; checked again because the division below
    // would drop a fraction and a larger amount would overrun its 10 digits.
    if (!row.amount.isWholeYen() || row.amount <= Money() || row.amount > kLargestDebitAmount)
      throw InputError(place + "引落金額が書けません。");
    const qint64 yen = row.amount.units() / Money::kScale;
    QByteArray r = "2";
    r += requestDigits(place + "引落銀行番号", row.account.bankCode, 4);
    r += tableName(settings.bankNames, ZenginBankKana(row.account.bankCode));
    r += requestDigits(place + "引落支店番号", row.account.branchCode, 3);
    r += tableName(settings.bankNames,
                   ZenginBranchKana(row.account.bankCode, row.account.branchCode));
    r += QByteArray(4, ' ');
    r += requestDigits(place + "預金種目", row.account.accountType, 1);
    r += requestDigits(place + "口座番号", row.account.accountNumber, 7);
    // The patient is put into the field's name so that a refusal tells whose name it is.
    r += requestText({place + kHolderNameField.name, kHolderNameField.limit}, row.account.holderName);
    r += requestNumber(yen, 10);
    r += QString(row.newCode).toLatin1();
    r += requestDigits(place + "顧客番号", row.customerNumber, 20);
    r += "0";  // 振替結果コード: none yet
    r += QByteArray(8, ' ');
    checkLength(r);
    records << r;
    total += yen;
  }
  // The trailer has 6 digits for the count and 12 for the total; past them requestNumber would
  // lengthen the record.
  if (request.rows.size() > 999'999 || total > 999'999'999'999LL)
    throw InputError("件数か合計金額がトレーラー・レコードの桁数を超えます。");
  {
    QByteArray r = "8";
    r += requestNumber(request.rows.size(), 6);
    r += requestNumber(total, 12);
    r += requestNumber(0, 6) + requestNumber(0, 12);  // 振替済
    r += requestNumber(0, 6) + requestNumber(0, 12);  // 振替不能
    r += QByteArray(65, ' ');
    checkLength(r);
    records << r;
  }
  records << "9" + QByteArray(119, ' ');
  QByteArray bytes;
  // 120 bytes and room for CR LF.
  bytes.reserve(records.size() * 122);
  for (const QByteArray& r : records) bytes += settings.crlf ? r + "\r\n" : r;
  return bytes;
}
