#include "ledger/journal/journal_file.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

#include "core/errors.h"

namespace {

constexpr int kYayoiMemoBytes = 64;

QString csvField(const QString& text) {
  if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
    return text;
  QString quoted = text;
  quoted.replace('"', "\"\"");
  return '"' + quoted + '"';
}

QString csvLine(const QStringList& fields) {
  QStringList quoted;
  quoted.reserve(fields.size());
  for (const QString& field : fields) quoted << csvField(field);
  return quoted.join(',');
}

QString yen(Money amount) { return QString::number(amount.units() / Money::kScale); }

QString day(const QDate& date) { return date.toString("yyyy/MM/dd"); }

QStringEncoder cp932Encoder() {
  QStringEncoder encoder("windows-31j");
  if (!encoder.isValid()) encoder = QStringEncoder("Shift_JIS");
  return encoder;
}

QString yayoiFlag(int index, int count) {
  if (count == 1) return "2000";
  if (index == 0) return "2110";
  return index == count - 1 ? "2101" : "2100";
}

QStringList yayoiLines(const Journal& journal) {
  QStringList lines;
  for (const JournalEntry& entry : journal.entries) {
    const int count = entry.lines.size();
    for (int i = 0; i < count; ++i) {
      const JournalLine& l = entry.lines[i];
      lines << csvLine({yayoiFlag(i, count), "", "", day(entry.date),
                        l.debit.account, l.debit.subAccount, "", l.debit.taxCategory,
                        yen(l.amount), yen(l.debit.tax),
                        l.credit.account, l.credit.subAccount, "", l.credit.taxCategory,
                        yen(l.amount), yen(l.credit.tax),
                        CutToCp932Bytes(l.memo, kYayoiMemoBytes), "", "", count == 1 ? "0" : "3",
                        "", "", "0", "0", "no"});
    }
  }
  return lines;
}

QStringList freeeSide(const QString& side) {
  QStringList names;
  for (const char* column : {"勘定科目", "科目コード", "補助科目", "取引先", "取引先コード", "部門",
                             "品目", "メモタグ", "セグメント1", "セグメント2", "セグメント3",
                             "金額", "税区分", "税額"})
    names << side + QString::fromUtf8(column);
  return names;
}

QStringList freeeSideValues(const JournalSide& side, Money amount) {
  return {side.account, "", side.subAccount, "", "", "", "", "", "", "", "",
          yen(amount), side.taxCategory, yen(side.tax)};
}

QStringList freeeLines(const Journal& journal) {
  QStringList lines{csvLine(QStringList{"日付", "伝票番号", "決算整理仕訳"} + freeeSide("借方") +
                            freeeSide("貸方") + QStringList{"摘要"})};
  int number = 0;
  for (const JournalEntry& entry : journal.entries) {
    ++number;
    for (const JournalLine& l : entry.lines)
      lines << csvLine(QStringList{day(entry.date), QString::number(number), ""} +
                       freeeSideValues(l.debit, l.amount) + freeeSideValues(l.credit, l.amount) +
                       QStringList{l.memo});
  }
  return lines;
}

const QStringList& moneyForwardHeader() {
  static const QStringList header{
      "取引No", "取引日", "借方勘定科目", "借方補助科目", "借方部門", "借方取引先", "借方税区分",
      "借方インボイス", "借方金額(円)", "借方税額", "貸方勘定科目", "貸方補助科目", "貸方部門",
      "貸方取引先", "貸方税区分", "貸方インボイス", "貸方金額(円)", "貸方税額", "摘要", "仕訳メモ",
      "タグ", "MF仕訳タイプ", "決算整理仕訳", "作成日時", "作成者", "最終更新日時", "最終更新者"};
  return header;
}

QStringList moneyForwardLines(const Journal& journal) {
  QStringList lines{csvLine(moneyForwardHeader())};
  int number = 0;
  for (const JournalEntry& entry : journal.entries) {
    ++number;
    for (const JournalLine& l : entry.lines)
      lines << csvLine({QString::number(number), day(entry.date),
                        l.debit.account, l.debit.subAccount, "", "", l.debit.taxCategory, "",
                        yen(l.amount), yen(l.debit.tax),
                        l.credit.account, l.credit.subAccount, "", "", l.credit.taxCategory, "",
                        yen(l.amount), yen(l.credit.tax),
                        l.memo, "", "", "", "", "", "", "", ""});
  }
  return lines;
}

QStringDecoder cp932Decoder() {
  QStringDecoder decoder("windows-31j");
  if (!decoder.isValid()) decoder = QStringDecoder("Shift_JIS");
  return decoder;
}

// CP932 of the text when every character comes back from it as it was;
// nothing when one does not.
std::optional<QByteArray> exactCp932(const QString& text) {
  QStringEncoder encoder = cp932Encoder();
  QByteArray bytes = encoder.encode(text);
  QStringDecoder decoder = cp932Decoder();
  const QString back = decoder.decode(bytes);
  if (encoder.hasError() || decoder.hasError() || back != text) return std::nullopt;
  return bytes;
}

// The first character of `line` that CP932 cannot hold.
QString firstUnencodable(const QString& line) {
  for (int i = 0; i < line.size(); ++i) {
    const int length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
    const QString character = line.mid(i, length);
    if (!exactCp932(character)) return character;
    i += length - 1;
  }
  return line;
}

}  // namespace

QStringList JournalFileLines(const Journal& journal, JournalProduct product) {
  switch (product) {
    case JournalProduct::Yayoi: return yayoiLines(journal);
    case JournalProduct::Freee: return freeeLines(journal);
    case JournalProduct::MoneyForward: break;
  }
  return moneyForwardLines(journal);
}

QByteArray JournalFileBytes(const Journal& journal, JournalProduct product) {
  const QStringList lines = JournalFileLines(journal, product);
  // The file in one conversion; the line that fails is looked for only then.
  if (const std::optional<QByteArray> bytes = exactCp932(lines.join("\r\n") + "\r\n")) return *bytes;
  for (const QString& line : lines)
    if (!exactCp932(line))
      throw InputError(QStringLiteral("「%1」は%2の取込ファイル (CP932) に書けない文字です: %3")
                           .arg(firstUnencodable(line), JournalProductName(product), line));
  throw InputError(QStringLiteral("%1の取込ファイルを CP932 で書けません。").arg(JournalProductName(product)));
}

QString CutToCp932Bytes(const QString& text, int bytes) {
  // No character takes more than two bytes.
  if (text.size() * 2 <= bytes) return text;
  QString cut;
  int used = 0;
  for (int i = 0; i < text.size(); ++i) {
    const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    QStringEncoder encoder = cp932Encoder();
    const QByteArray encoded = encoder.encode(character);
    const int size = int(encoded.size());
    if (used + size > bytes) break;
    used += size;
    cut += character;
    i += length - 1;
  }
  return cut;
}
