/*
 * Turns a bank's CSV export into the deposits it contains, using a column mapping stored per
 * heading layout. The caller decodes and splits the file, takes CsvLayoutKey of its rows and looks
 * the mapping up with ReadCsvMapping; ReadTransferCsv then applies it row by row. A date or amount
 * that cannot be read throws and ends the whole read, so no partial list is returned.
 */
#include "ledger/transfers/transfer_csv.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/billing_month.h"
#include "ledger/settings/shared_settings.h"

namespace {

// A heading line can be long and hold any characters, so the settings section is named by the
// first 16 hex digits of its hash. The full key is stored beside the mapping.
QString section(const QString& layoutKey) {
  const QByteArray hash = QCryptographicHash::hash(layoutKey.toUtf8(), QCryptographicHash::Sha1);
  return "transfer_csv/" + QString::fromLatin1(hash.toHex().left(16));
}

QString columnName(int column) { return QString("%1列目").arg(column + 1); }

// Being noreturn, it lets callers use the optional they tested right after the call.
[[noreturn]] void failColumn(int line, int column, const QString& reason) {
  // The column and the reason go into one arg() call because the reason quotes the file: a cell
  // containing %1 would otherwise be taken for a placeholder by a later arg().
  throw TransferFileError(line, columnName(column),
                          QString("%1行目の%2: %3").arg(line).arg(columnName(column), reason));
}

// A column of -1 or one beyond a short row reads as empty text.
QString field(const QStringList& row, int column) {
  return column >= 0 && column < row.size() ? row[column].trimmed() : QString();
}

// An amount as banks write it: "12,345", "¥12,345", "-3,000", "12345円".
std::optional<Money> amountOf(QString text) {
  text.remove(',').remove(QChar(0xFF0C)).remove(QChar(0xA5)).remove(QChar(0xFFE5)).remove("円");
  text = text.trimmed();
  // A blank cell is 0 and not an error: in a pair of columns, a withdrawal leaves the deposit cell
  // empty.
  if (text.isEmpty()) return Money();
  return Money::fromPlainText(text);
}

Money amountAt(const QStringList& row, int column, int line) {
  const std::optional<Money> amount = amountOf(field(row, column));
  if (!amount) failColumn(line, column, "金額ではありません（「" + field(row, column) + "」）。");
  return *amount;
}

// The deposit of a row: the pair's 入金, or the signed column above 0.
Money depositOf(const QStringList& row, const TransferCsvMapping& m, int line) {
  // The signed column wins when both kinds are set. A withdrawal of -3,000 becomes 0 here, and
  // ReadTransferCsv passes over the row.
  if (m.signedColumn >= 0) {
    const Money amount = amountAt(row, m.signedColumn, line);
    return amount < Money() ? Money() : amount;
  }
  return amountAt(row, m.depositColumn, line);
}

QString payerOf(const QString& text) {
  static const QRegularExpression word(
      QStringLiteral("^(?:振込入金|振込|ﾌﾘｺﾐ|フリコミ|ﾌﾘｺﾐﾆﾕｳｷﾝ|カ－ド|振替)[\\s　:：]*"));
  QString payer = text.trimmed();
  payer.remove(word);
  return payer.trimmed();
}

}  // namespace

QString TransferCsvMapping::problem() const {
  if (bankCode.isEmpty() || accountNumber.isEmpty()) return "銀行コードと口座番号を指定してください。";
  if (dateColumn < 0) return "日付の列を指定してください。";
  if (payerColumn < 0) return "振込依頼人の列を指定してください。";
  if (signedColumn < 0 && depositColumn < 0) return "入金の列（または入出金の列）を指定してください。";
  return {};
}

QString DecodeCsvText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Storing the result as a QString runs the conversion; hasError() means something only after
  // that. Stateless makes a sequence cut off at the end an error too.
  const QString text = utf8.decode(bytes);
  // A byte order mark left in front would become part of the first heading field and so of the
  // layout key.
  if (!utf8.hasError()) return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
  QStringDecoder cp932("Shift_JIS");
  return cp932.decode(bytes);
}

// Inside quotes, commas and line breaks belong to the value and a doubled quote stands for one:
// "a,""b""",c gives the fields a,"b" and c.
QList<QStringList> CsvRows(const QString& text) {
  QList<QStringList> rows;
  QStringList row;
  QString value;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') value += c, ++i;
      else if (c == '"') quoted = false;
      else value += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row << value;
      value.clear();
    } else if (c == '\n' || c == '\r') {
      // CR LF is taken as one break; otherwise it would add an empty row and shift the line
      // numbers in error messages.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row << value;
      rows << row;
      row.clear();
      value.clear();
    } else {
      value += c;
    }
  }
  // Closes a last line without a line break; after a final break both are empty and no row is
  // added.
  if (!value.isEmpty() || !row.isEmpty()) rows << (row << value);
  return rows;
}

QString CsvLayoutKey(const QList<QStringList>& rows) {
  if (rows.isEmpty()) return {};
  QStringList names;
  for (const QString& name : rows.first()) names << name.trimmed();
  return names.join(',');
}

std::optional<TransferCsvMapping> ReadCsvMapping(Db& db, const QString& layoutKey) {
  const QHash<QString, QString> s = ReadSharedSettings(db, section(layoutKey));
  // The section name is a shortened hash, so the stored heading is compared in full before the
  // mapping is used.
  if (s.value("layout") != layoutKey) return std::nullopt;
  TransferCsvMapping m;
  m.layoutKey = layoutKey;
  m.bankCode = s.value("bank");
  m.accountNumber = s.value("account");
  m.headingLines = s.value("heading", "1").toInt();
  m.dateColumn = s.value("date", "-1").toInt();
  m.depositColumn = s.value("deposit", "-1").toInt();
  m.withdrawalColumn = s.value("withdrawal", "-1").toInt();
  m.signedColumn = s.value("signed", "-1").toInt();
  m.payerColumn = s.value("payer", "-1").toInt();
  return m;
}

// The setting names must match those ReadCsvMapping looks up, where a missing column name falls
// back to -1.
void WriteCsvMapping(Db& db, const TransferCsvMapping& m) {
  WriteSharedSettings(db, section(m.layoutKey),
                      {{"layout", m.layoutKey},
                       {"bank", m.bankCode},
                       {"account", AccountNumberKey(m.accountNumber)},
                       {"heading", QString::number(m.headingLines)},
                       {"date", QString::number(m.dateColumn)},
                       {"deposit", QString::number(m.depositColumn)},
                       {"withdrawal", QString::number(m.withdrawalColumn)},
                       {"signed", QString::number(m.signedColumn)},
                       {"payer", QString::number(m.payerColumn)}});
}

TransferFile ReadTransferCsv(const QByteArray& bytes, const TransferCsvMapping& mapping) {
  if (const QString problem = mapping.problem(); !problem.isEmpty())
    throw TransferFileError(0, {}, problem);
  const QList<QStringList> rows = CsvRows(DecodeCsvText(bytes));
  TransferFile file;
  file.kind = TransferFileKind::Csv;
  file.account.bankCode = mapping.bankCode;
  file.account.accountNumber = AccountNumberKey(mapping.accountNumber);
  for (int i = mapping.headingLines; i < rows.size(); ++i) {
    const QStringList& row = rows[i];
    const int line = i + 1;
    if (row.size() == 1 && row[0].trimmed().isEmpty()) continue;
    // The date is checked before the amount, so a withdrawal row with an unreadable date also ends
    // the read.
    const std::optional<QDate> date = ParseDayText(field(row, mapping.dateColumn));
    if (!date) failColumn(line, mapping.dateColumn, "日付ではありません（「" + field(row, mapping.dateColumn) + "」）。");
    const Money amount = depositOf(row, mapping, line);
    if (!(Money() < amount)) continue;
    file.transfers << Transfer{line, {}, *date, amount, payerOf(field(row, mapping.payerColumn))};
    // The period covers the deposits kept, in whatever order they come: the 5th, 3rd and 9th give
    // 3rd to 9th. Without deposits it is not set here.
    if (!file.from.isValid() || *date < file.from) file.from = *date;
    if (!file.to.isValid() || *date > file.to) file.to = *date;
  }
  return file;
}
