#pragma once
// A bank's CSV export of the office's account (internet banking): each bank
// has columns of its own, so the office says once per layout which column
// holds the date, the amount (an 入金 and 出金 pair, or one signed column)
// and the text with the payer's name, and the bank and account the file is
// of.  The mapping is shared by every workstation (HOSEIKYU_SETTING); a
// layout is known by its heading line.  The file is UTF-8 (with or without
// BOM) or CP932.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ledger/transfers/transfer_file.h"

class Db;

struct TransferCsvMapping {
  QString layoutKey;      // CsvLayoutKey of the heading line
  QString bankCode;       // the account the office's files of this layout are of
  QString accountNumber;
  int headingLines = 1;   // lines before the first transaction
  // Columns counted from 0; -1: none.
  int dateColumn = -1;
  int depositColumn = -1;     // 入金 of a pair
  int withdrawalColumn = -1;  // 出金 of a pair
  int signedColumn = -1;      // one column, a deposit above 0
  int payerColumn = -1;

  // Why the mapping cannot read a file; empty when it can.
  QString problem() const;
};

// The text of a CSV file, decoded; its lines split into fields (quotes as
// RFC 4180 has them).
QString DecodeCsvText(const QByteArray& bytes);
QList<QStringList> CsvRows(const QString& text);

// What names a layout: its first line, without blanks around the fields.
QString CsvLayoutKey(const QList<QStringList>& rows);

// The office's mapping for the layout; nothing when none is set.  Throws
// DbError.
std::optional<TransferCsvMapping> ReadCsvMapping(Db& db, const QString& layoutKey);
// Stores it for every workstation.  Throws DbError.
void WriteCsvMapping(Db& db, const TransferCsvMapping& mapping);

// The deposits of the file that are payments (amount above 0), each with
// its line; the payer's name is the payer column without a word such as
// 振込 or ﾌﾘｺﾐ in front.  Throws TransferFileError naming the line and the
// column for a date or an amount it cannot read.
TransferFile ReadTransferCsv(const QByteArray& bytes, const TransferCsvMapping& mapping);
