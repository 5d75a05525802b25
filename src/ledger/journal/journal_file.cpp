/*
 * Lays a journal out as the CSV import file of one of three accounting products. The layout
 * functions are templates over an output class: TextLines collects readable lines, Cp932Lines
 * appends encoded bytes, and both offer the same calls, so one layout serves both. Calls add
 * fields from left to right until endLine(), so their order is the column order. Cp932Lines does
 * not stop at a text it cannot encode; it remembers the first one, and JournalFileBytes throws
 * after the whole journal has been run through.
 */
#include "ledger/journal/journal_file.h"

#include <QHash>
#include <QStringEncoder>
#include <charconv>
#include <optional>

#include "core/errors.h"

namespace {

constexpr int kYayoiMemoBytes = 64;

bool needsQuotes(const QString& text) {
  for (QChar c : text)
    if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') return true;
  return false;
}

// Quotes go around a field only when it needs them, with inner quotes doubled: a"b becomes "a""b".
QString csvField(const QString& text) {
  if (!needsQuotes(text)) return text;
  QString quoted = text;
  quoted.replace('"', "\"\"");
  return '"' + quoted + '"';
}

QStringEncoder cp932Encoder() {
  QStringEncoder encoder("windows-31j");
  if (!encoder.isValid()) encoder = QStringEncoder("Shift_JIS");
  return encoder;
}

// The file's lines as text: what JournalFileLines returns.
class TextLines {
 public:
  void field(const QString& text) { fields_ << csvField(text); }
  void plain(const QString& text) { fields_ << text; }
  void once(const QString& text) { field(text); }
  void empty() { fields_ << QString(); }
  void number(Money amount) { fields_ << QString::number(amount.units() / Money::kScale); }
  void endLine() {
    lines_ << fields_.join(',');
    fields_.clear();
  }
  QStringList lines() const { return lines_; }

 private:
  QStringList fields_;
  QStringList lines_;
};

// The file's bytes, written field by field: a text that repeats (accounts,
// categories) is converted once; the first text CP932 cannot hold is kept
// for the message.
class Cp932Lines {
 public:
  explicit Cp932Lines(qsizetype expectedBytes) : encoder_(cp932Encoder()) {
    bytes_.reserve(expectedBytes);
  }

  // The journal's own texts (accounts, categories: the settings' names,
  // their data shared) are known by where their characters stand: the
  // journal outlives the writer, so no other text takes their place.
  void field(const QString& text) {
    separate();
    // The key is an address and a length, not the characters. A temporary passed here could be
    // freed and another text of equal length take its address, which would then get the wrong
    // bytes; such texts belong in once().
    const auto key = std::make_pair(text.constData(), text.size());
    auto cached = converted_.constFind(key);
    if (cached == converted_.cend()) cached = converted_.insert(key, convert(csvField(text)));
    bytes_ += *cached;
  }
  void empty() { separate(); }
  void number(Money amount) {
    separate();
    // The division leaves whole yen. A 64-bit integer takes at most 20 characters with its sign,
    // so 24 are enough.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, amount.units() / Money::kScale);
    bytes_.append(digits, written.ptr - digits);
  }
  // A text seldom repeated (a 摘要): converted where it stands.
  void once(const QString& text) {
    separate();
    bytes_ += convert(csvField(text));
  }
  // Digits, dates and flags: ASCII as they are.
  void plain(const QString& text) {
    separate();
    const qsizetype at = bytes_.size();
    bytes_.resize(at + text.size());
    // The cast keeps the low byte only and nothing is quoted, so account names and memos must not
    // come this way.
    for (qsizetype i = 0; i < text.size(); ++i) bytes_[at + i] = char(text[i].unicode());
  }
  void endLine() {
    bytes_ += "\r\n";
    first_ = true;
  }
  QByteArray bytes() const { return bytes_; }
  const std::optional<QString>& refused() const { return refused_; }

 private:
  void separate() {
    // first_ tells where a line starts, not the buffer, because a leading empty field writes no
    // bytes.
    if (!first_) bytes_ += ',';
    first_ = false;
  }
  QByteArray convert(const QString& text) {
    QByteArray converted = encoder_.encode(text);
    if (encoder_.hasError()) {
      if (!refused_) refused_ = text;
      // hasError() stays set once a character has failed, so a fresh encoder takes the next text.
      // Conversion goes on, but the bytes are never returned: JournalFileBytes throws when it
      // finds refused_ set.
      encoder_ = cp932Encoder();
    }
    return converted;
  }

  QStringEncoder encoder_;
  QHash<std::pair<const QChar*, qsizetype>, QByteArray> converted_;
  QByteArray bytes_;
  bool first_ = true;
  std::optional<QString> refused_;
};

// Entries come in date order: the text of the last date asked is kept.
QString day(const QDate& date) {
  // thread_local gives each thread its own date and text, so the cache needs no lock. 5 January
  // 2026 gives 2026/01/05.
  static thread_local QDate last;
  static thread_local QString text;
  if (date != last) {
    last = date;
    text = QString::asprintf("%04d/%02d/%02d", date.year(), date.month(), date.day());
  }
  return text;
}

template <typename Lines>
void empties(Lines& out, int count) {
  for (int i = 0; i < count; ++i) out.empty();
}

// The single line is tested first, as its index 0 would otherwise pass for the start of a slip.
// Three lines give 2110, 2100, 2101; two give 2110, 2101.
QString yayoiFlag(int index, int count) {
  if (count == 1) return "2000";
  if (index == 0) return "2110";
  return index == count - 1 ? "2101" : "2100";
}

// A header's names, converted where they stand.
template <typename Lines>
void header(Lines& out, const QStringList& texts) {
  // once(), not field(): the freee list is a temporary, and its addresses must not stay behind in
  // the conversion cache.
  for (const QString& text : texts) out.once(text);
  out.endLine();
}

const QString kSingleEntry = QStringLiteral("0");
const QString kTransferSlip = QStringLiteral("3");
// 付箋1, 付箋2 and 調整.
const QString kYayoiTail = QStringLiteral("0,0,no");

template <typename Lines>
void yayoiSide(Lines& out, const JournalSide& side, Money amount) {
  out.field(side.account);
  out.field(side.subAccount);
  out.empty();
  out.field(side.taxCategory);
  out.number(amount);
  out.number(side.tax);
}

template <typename Lines>
void writeYayoi(const Journal& journal, Lines& out) {
  for (const JournalEntry& entry : journal.entries) {
    const int count = entry.lines.size();
    const QString date = day(entry.date);
    for (int i = 0; i < count; ++i) {
      const JournalLine& l = entry.lines[i];
      out.plain(yayoiFlag(i, count));
      empties(out, 2);
      out.plain(date);
      yayoiSide(out, l.debit, l.amount);
      yayoiSide(out, l.credit, l.amount);
      // The cut is made before csvField, so quotes added for a comma come on top of the 64 bytes.
      // Its result is a temporary, hence once().
      out.once(CutToCp932Bytes(l.memo, kYayoiMemoBytes));
      empties(out, 2);
      out.plain(count == 1 ? kSingleEntry : kTransferSlip);
      empties(out, 2);
      // plain() does not quote commas, so this one text fills three columns: 4 up to the date, 6
      // for each side, 6 from the memo on and these 3 make 25.
      out.plain(kYayoiTail);
      out.endLine();
    }
  }
}

QStringList freeeSide(const QString& side) {
  QStringList names;
  for (const char* column : {"勘定科目", "科目コード", "補助科目", "取引先", "取引先コード", "部門",
                             "品目", "メモタグ", "セグメント1", "セグメント2", "セグメント3",
                             "金額", "税区分", "税額"})
    names << side + QString::fromUtf8(column);
  return names;
}

template <typename Lines>
void freeeSideValues(Lines& out, const JournalSide& side, Money amount) {
  out.field(side.account);
  out.empty();
  out.field(side.subAccount);
  empties(out, 8);
  out.number(amount);
  out.field(side.taxCategory);
  out.number(side.tax);
}

template <typename Lines>
void writeFreee(const Journal& journal, Lines& out) {
  // 3 columns, 14 for each side and the memo make 32. freeeSideValues must fill the same 14 in the
  // same order: account, empty, sub-account, 8 empty, amount, category, tax.
  header(out, QStringList{"日付", "伝票番号", "決算整理仕訳"} + freeeSide("借方") + freeeSide("貸方") +
                  QStringList{"摘要"});
  int number = 0;
  for (const JournalEntry& entry : journal.entries) {
    const QString entryNumber = QString::number(++number);
    for (const JournalLine& l : entry.lines) {
      out.plain(day(entry.date));
      out.plain(entryNumber);
      out.empty();
      freeeSideValues(out, l.debit, l.amount);
      freeeSideValues(out, l.credit, l.amount);
      out.once(l.memo);
      out.endLine();
    }
  }
}

const QStringList& moneyForwardHeader() {
  static const QStringList header{
      "取引No", "取引日", "借方勘定科目", "借方補助科目", "借方部門", "借方取引先", "借方税区分",
      "借方インボイス", "借方金額(円)", "借方税額", "貸方勘定科目", "貸方補助科目", "貸方部門",
      "貸方取引先", "貸方税区分", "貸方インボイス", "貸方金額(円)", "貸方税額", "摘要", "仕訳メモ",
      "タグ", "MF仕訳タイプ", "決算整理仕訳", "作成日時", "作成者", "最終更新日時", "最終更新者"};
  return header;
}

template <typename Lines>
void moneyForwardSide(Lines& out, const JournalSide& side, Money amount) {
  out.field(side.account);
  out.field(side.subAccount);
  empties(out, 2);
  out.field(side.taxCategory);
  out.empty();
  out.number(amount);
  out.number(side.tax);
}

template <typename Lines>
void writeMoneyForward(const Journal& journal, Lines& out) {
  header(out, moneyForwardHeader());
  int number = 0;
  for (const JournalEntry& entry : journal.entries) {
    const QString entryNumber = QString::number(++number);
    for (const JournalLine& l : entry.lines) {
      out.plain(entryNumber);
      out.plain(day(entry.date));
      moneyForwardSide(out, l.debit, l.amount);
      moneyForwardSide(out, l.credit, l.amount);
      out.once(l.memo);
      // The columns after the memo stay empty but must be there: 2 + 8 + 8 + 1 + 8 gives the
      // header's 27.
      empties(out, 8);
      out.endLine();
    }
  }
}

template <typename Lines>
void writeJournal(const Journal& journal, JournalProduct product, Lines& out) {
  switch (product) {
    case JournalProduct::Yayoi: return writeYayoi(journal, out);
    case JournalProduct::Freee: return writeFreee(journal, out);
    case JournalProduct::MoneyForward: break;
  }
  // This layout stands after the switch, so a product added without a case of its own would be
  // written in it.
  writeMoneyForward(journal, out);
}

// The first character of the text that CP932 cannot hold.
QString firstUnencodable(const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    QStringEncoder encoder = cp932Encoder();
    // The conversion runs only when the result is turned into a QByteArray; without this variable
    // hasError() would have nothing to report. A new encoder for each character keeps an earlier
    // one's state out.
    const QByteArray encoded = encoder.encode(character);
    if (encoder.hasError()) return character;
    i += length - 1;
  }
  return text;
}

}  // namespace

QStringList JournalFileLines(const Journal& journal, JournalProduct product) {
  TextLines lines;
  writeJournal(journal, product, lines);
  return lines.lines();
}

QByteArray JournalFileBytes(const Journal& journal, JournalProduct product) {
  // Room for the lines as they mostly come out, so that the file is not
  // copied as it grows.
  qsizetype lineCount = 1;
  for (const JournalEntry& entry : journal.entries) lineCount += entry.lines.size();
  // lineCount starts at 1 for a header, so 10 entry lines reserve 11 * 160 = 1760 bytes. Longer
  // lines still fit, at the price of a copy.
  Cp932Lines lines(lineCount * 160);
  writeJournal(journal, product, lines);
  if (const std::optional<QString>& refused = lines.refused())
    throw InputError(QStringLiteral("「%1」は%2の取込ファイル (CP932) に書けない文字です: %3")
                         .arg(firstUnencodable(*refused), JournalProductName(product), *refused));
  return lines.bytes();
}

// With a limit of 64, 33 full-width characters count 66 bytes and are cut to 32. 40 ASCII letters
// miss the quick return, since 80 > 64, but come out of the loop whole. A surrogate pair is kept
// or dropped as one. Encoding errors are not looked at here: a character left in is refused when
// the line is encoded.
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
    if (used + int(encoded.size()) > bytes) break;
    used += int(encoded.size());
    cut += character;
    i += length - 1;
  }
  return cut;
}
