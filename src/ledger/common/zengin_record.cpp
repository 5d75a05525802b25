/*
 * Words the place of a failure in a fixed-length bank file, the field's text building on the
 * line's and the line's on the record kind, and classifies single bytes.
 */
#include "ledger/common/zengin_record.h"

QString ZenginRecordKindName(char division) {
  switch (division) {
    case '1': return "ヘッダー・レコード";
    case '2': return "データ・レコード";
    case '8': return "トレーラー・レコード";
    case '9': return "エンド・レコード";
    default: return {};
  }
}

QString ZenginRecordPlace(int line, char division) {
  const QString kind = ZenginRecordKindName(division);
  // An unknown division leaves the line number alone, without empty brackets.
  return QString::number(line) + "行目" + (kind.isEmpty() ? QString() : "（" + kind + "）");
}

QString ZenginFieldFailure(int line, char division, const ZenginField& field, const QString& reason) {
  const QString positions = field.from == field.to
                                ? QString::number(field.from)
                                : QString::number(field.from) + "～" + QString::number(field.to);
  return ZenginRecordPlace(line, division) + "の" + field.name + "（" + positions + "桁目）: " +
         reason;
}

bool IsZenginByte(unsigned char byte) {
  // The byte is unsigned because the kana lie above 0x7F, where a signed char would be negative.
  return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
}

bool IsZenginLineEnd(char byte) { return byte == '\r' || byte == '\n'; }
