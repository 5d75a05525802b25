#pragma once
// What the banks' fixed-length files (全銀協 formats: debit results, transfer
// notices and statements) share: the field of a record, the name of a
// record's kind, the place a refusal names, and the bytes a record may hold.

#include <QString>

struct ZenginField {
  const char* name;
  int from;  // positions from 1, both ends included
  int to;
};

// ヘッダー・レコード, データ・レコード, トレーラー・レコード, エンド・レコード by
// データ区分; empty for any other.
QString ZenginRecordKindName(char division);

// 「3行目（データ・レコード）」
QString ZenginRecordPlace(int line, char division);

// 「3行目（データ・レコード）の引落金額（81～90桁目）: reason」
QString ZenginFieldFailure(int line, char division, const ZenginField& field, const QString& reason);

// What a record may hold between line ends: half-width characters only
// (ASCII without control characters, and the JIS X 0201 kana).
bool IsZenginByte(unsigned char byte);
bool IsZenginLineEnd(char byte);
