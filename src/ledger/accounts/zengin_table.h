#pragma once
// The banks and branches of Japan by their codes, from the zengin-code data
// set, read from zengin.tsv in the program's folder (the build puts
// data/zengin.tsv there; scripts/refresh-zengin-table.sh makes it).  The data
// can lag a new branch: a code the table does not know is warned about, never
// refused.
//
// The file is UTF-8 text: a first line "zengin-code<TAB>version", then a line
// a bank ("0001<TAB>みずほ<TAB>ミズホ"), each followed by a line a branch of it
// ("001<TAB>東京営業部<TAB>トウキヨウ").  It is read once, when first needed,
// from whichever threads ask.  A file that is missing or not such a table
// leaves the table empty: every lookup knows no code, and ZenginTableProblem
// says why.

#include <QString>
#include <optional>

inline constexpr char kZenginTableFileName[] = "zengin.tsv";

// The file the table is read from: zengin.tsv in the program's folder.
QString ZenginTablePath();
// The data set's version, as the file's first line names it; empty when the
// file could not be read.
QString ZenginTableVersion();
// Why the file could not be read ("全銀協の一覧 /…/zengin.tsv を読めません
// でした（ファイルがありません）。"); empty when it was.
QString ZenginTableProblem();
// What a window shows of the table in use: "全銀協の一覧（zengin-code
// 1.0.0-p20260824）", or the problem.
QString ZenginTableNote();

// The bank's name; nothing for a code the table does not know.
std::optional<QString> ZenginBankName(const QString& bankCode);
// The branch's name; nothing for a bank or branch the table does not know.
std::optional<QString> ZenginBranchName(const QString& bankCode, const QString& branchCode);

// The names in katakana as the data set gives them (full-width; the bank
// file takes them through ToBankKana); nothing for a code it does not know.
std::optional<QString> ZenginBankKana(const QString& bankCode);
std::optional<QString> ZenginBranchKana(const QString& bankCode, const QString& branchCode);

// A warning for a bank or branch code the table does not know ("金融機関
// コード 0999 は全銀協の一覧（zengin-code …）にありません。"), or the table's
// problem when it could not be read; empty when it knows both.
QString UnknownBankCodeWarning(const QString& bankCode, const QString& branchCode);

// The names a window shows beside a bank and a branch code as typed (read
// zero-padded when they are digits that fit): the table's names,
// "（一覧にないコード）" for a code it does not know, nothing for an empty
// code, for the branch of a bank it does not know and for every code when
// the table could not be read.
struct TypedCodeNames {
  QString bank;
  QString branch;
};
TypedCodeNames NamesOfTypedCodes(const QString& bankTyped, const QString& branchTyped);
