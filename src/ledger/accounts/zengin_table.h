#pragma once
// The banks and branches of Japan by their codes, from the zengin-code data
// set (scripts/refresh-zengin-table.sh makes zengin_table.cpp and names the
// version it took).  The data can lag a new branch: a code the table does
// not know is warned about, never refused.

#include <QString>
#include <optional>

// The data set's version, as the script took it.
extern const char kZenginVersion[];
// The table as the script wrote it, in pieces, ended by nullptr.
extern const char* const kZenginTablePieces[];

// The bank's name; nothing for a code the table does not know.
std::optional<QString> ZenginBankName(const QString& bankCode);
// The branch's name; nothing for a bank or branch the table does not know.
std::optional<QString> ZenginBranchName(const QString& bankCode, const QString& branchCode);

// The names in katakana as the data set gives them (full-width; the bank
// file takes them through ToBankKana); nothing for a code it does not know.
std::optional<QString> ZenginBankKana(const QString& bankCode);
std::optional<QString> ZenginBranchKana(const QString& bankCode, const QString& branchCode);

// A warning for a bank or branch code the table does not know ("金融機関
// コード 0999 は全銀協の一覧（zengin-code …）にありません。"); empty when it
// knows both.
QString UnknownBankCodeWarning(const QString& bankCode, const QString& branchCode);

// The names a window shows beside a bank and a branch code as typed (read
// zero-padded when they are digits that fit): the table's names,
// "（一覧にないコード）" for a code it does not know, nothing for an empty
// code and for the branch of a bank it does not know.
struct TypedCodeNames {
  QString bank;
  QString branch;
};
TypedCodeNames NamesOfTypedCodes(const QString& bankTyped, const QString& branchTyped);
