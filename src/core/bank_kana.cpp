#include "core/bank_kana.h"

#include <QRegularExpression>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <optional>

namespace {

// Full-width katakana and hiragana, full-width ASCII and the ideographic
// space to their half-width forms.  ー goes to "-" before, so that it does not
// become ｰ.
const char kRules[] = "[ー－‐−―‑ｰ] > '-'; ::Hiragana-Katakana; ::Fullwidth-Halfwidth;";

std::unique_ptr<icu::Transliterator> makeTransliterator() {
  UParseError parseError{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createFromRules(
      "hoseikyu-bank-kana", icu::UnicodeString::fromUTF8(kRules), UTRANS_FORWARD, parseError,
      status));
  if (U_FAILURE(status) || !t)
    throw SetupError(QString("ICU の変換規則を作れません (%1)").arg(u_errorName(status)));
  return t;
}

QString transliterate(const QString& text) {
  // A transliterator is not safe for two threads at once.
  static std::mutex mutex;
  static std::unique_ptr<icu::Transliterator> transliterator;
  std::lock_guard lock(mutex);
  if (!transliterator) transliterator = makeTransliterator();
  icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()),
                       static_cast<int32_t>(text.size()));
  transliterator->transliterate(s);
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Small half-width kana to their large forms.
QChar largeKana(QChar c) {
  switch (c.unicode()) {
    case 0xFF67: return QChar(0xFF71);  // ｧ → ｱ
    case 0xFF68: return QChar(0xFF72);  // ｨ → ｲ
    case 0xFF69: return QChar(0xFF73);  // ｩ → ｳ
    case 0xFF6A: return QChar(0xFF74);  // ｪ → ｴ
    case 0xFF6B: return QChar(0xFF75);  // ｫ → ｵ
    case 0xFF6C: return QChar(0xFF94);  // ｬ → ﾔ
    case 0xFF6D: return QChar(0xFF95);  // ｭ → ﾕ
    case 0xFF6E: return QChar(0xFF96);  // ｮ → ﾖ
    case 0xFF6F: return QChar(0xFF82);  // ｯ → ﾂ
    default: return c;
  }
}

// Small full-width kana that have no half-width form of their own.
QString largeFullWidthKana(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    switch (c.unicode()) {
      case 0x30F5: c = QChar(0x30AB); break;  // ヵ → カ
      case 0x30F6: c = QChar(0x30B1); break;  // ヶ → ケ
      case 0x30EE: c = QChar(0x30EF); break;  // ヮ → ワ
      case 0x308E: c = QChar(0x308F); break;  // ゎ → わ
      case 0x3095: c = QChar(0x304B); break;  // ゕ → か
      case 0x3096: c = QChar(0x3051); break;  // ゖ → け
      default: break;
    }
  }
  return out;
}

bool inBankSet(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0xFF71 && u <= 0xFF9F) return true;  // ｱ–ﾝ, ﾞ, ﾟ
  if (u >= 'A' && u <= 'Z') return true;
  if (u >= '0' && u <= '9') return true;
  return u == ' ' || u == '(' || u == ')' || u == '.' || u == '-' || u == '/';
}

QString characterName(const QString& c) {
  if (c.size() == 1 && (c[0].isSpace() || c[0].category() == QChar::Other_Control))
    return QString("U+%1").arg(QString::number(c[0].unicode(), 16).toUpper().rightJustified(4, '0'));
  return QString("「%1」").arg(c);
}

// The character that starts at `index`, both halves of a surrogate pair.
QString typedCharacter(const QString& text, qsizetype index) {
  return text.mid(index, text[index].isHighSurrogate() ? 2 : 1);
}

// The one text of a refused character; `position` 0 when its place is not
// known.
QString characterRefusal(const QString& character, int position) {
  return QString("%1は銀行が受け付けない文字です%2。")
      .arg(characterName(character),
           position > 0 ? QString("（%1文字目）").arg(position) : QString());
}

QString lengthRefusal(const BankTextField& field, qsizetype length) {
  return QString("%1: 半角%2文字までです（%3文字）。").arg(field.name).arg(field.limit).arg(length);
}

// The first character of `text` outside the bank's set, as a refusal.
std::optional<BankKanaError> firstRefused(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (inBankSet(text[i])) continue;
    const QString character = typedCharacter(text, i);
    const int position = static_cast<int>(i) + 1;
    return BankKanaError(character, position, characterRefusal(character, position));
  }
  return std::nullopt;
}

// The place, counted from 1, of the first typed character whose
// conversion leaves a character outside the set; 0 when none does alone.
int typedPosition(const QString& typed) {
  for (qsizetype i = 0; i < typed.size(); ++i) {
    if (typed[i].isSpace() || typed[i].isLowSurrogate()) continue;
    for (QChar c : transliterate(largeFullWidthKana(typedCharacter(typed, i)))) {
      c = largeKana(c);
      if (c.unicode() < 0x80) c = c.toUpper();
      if (!inBankSet(c)) return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

}  // namespace

BankKanaError::BankKanaError(const QString& character, int position, const QString& message)
    : InputError(message), character_(character), position_(position) {}

QString ToBankKana(const QString& text) {
  const QString converted = transliterate(largeFullWidthKana(text));
  QString out;
  out.reserve(converted.size());
  bool blank = false;
  for (QChar c : converted) {
    if (c.isSpace()) {
      blank = true;
      continue;
    }
    if (blank && !out.isEmpty()) out += ' ';
    blank = false;
    c = largeKana(c);
    if (c.unicode() < 0x80) c = c.toUpper();
    if (!inBankSet(c)) {
      const int position = typedPosition(text);
      const QString typed = position > 0 ? typedCharacter(text, position - 1) : QString(c);
      throw BankKanaError(typed, position, characterRefusal(typed, position));
    }
    out += c;
  }
  return out;
}

bool IsBankKana(const QString& text) {
  for (QChar c : text)
    if (!inBankSet(c)) return false;
  return true;
}

QByteArray BankKanaBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  if (std::optional<BankKanaError> refused = firstRefused(text)) throw *refused;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // JIS X 0201: ASCII as it is, half-width katakana U+FF61–FF9F at A1–DF.
    bytes += u < 0x80 ? static_cast<char>(u) : static_cast<char>(u - 0xFF61 + 0xA1);
  }
  return bytes;
}

QString ToBankText(const BankTextField& field, const QString& typed) {
  QString text;
  try {
    text = ToBankKana(typed);
  } catch (const BankKanaError& error) {
    throw BankKanaError(error.character(), error.position(), field.name + ": " + error.message());
  }
  if (text.size() > field.limit) throw InputError(lengthRefusal(field, text.size()));
  return text;
}

QString BankTextRefusal(const BankTextField& field, const QString& text) {
  if (const std::optional<BankKanaError> refused = firstRefused(text))
    return field.name + ": " + refused->message();
  if (text.size() > field.limit) return lengthRefusal(field, text.size());
  return {};
}

namespace {

// Full-width katakana (voiced ones composed) to their half-width forms,
// made once from what NFKC makes of each half-width kana and of each with a
// voiced mark.
const QHash<QChar, QString>& halfWidthKana() {
  static const QHash<QChar, QString> table = [] {
    QHash<QChar, QString> forms;
    for (char16_t u = 0xFF66; u <= 0xFF9D; ++u) {
      const QString half(QChar{u});
      const QString full = half.normalized(QString::NormalizationForm_KC);
      if (full.size() == 1) forms.insert(full[0], half);
      for (const QChar mark : {QChar(0xFF9E), QChar(0xFF9F)}) {
        const QString voiced = (half + mark).normalized(QString::NormalizationForm_KC);
        if (voiced.size() == 1) forms.insert(voiced[0], half + mark);
      }
    }
    return forms;
  }();
  return table;
}

// What the rules of the transliterator do, for the characters a patient's
// kana holds (hiragana, katakana, full-width blanks and letters), without
// ICU; nothing for anything else.  A list reads thousands of names.
std::optional<QString> quickHalfWidth(const QString& text) {
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : largeFullWidthKana(text)) {
    char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) {
      out += c;
      continue;
    }
    if (u == 0x30FC || u == 0xFF0D || u == 0x2010 || u == 0x2212 || u == 0x2015 || u == 0x2011) {
      out += '-';
      continue;
    }
    if (u == 0x3000) {
      out += ' ';
      continue;
    }
    if (u >= 0xFF01 && u <= 0xFF5E) {
      out += QChar(char16_t(u - 0xFEE0));
      continue;
    }
    if (u >= 0x3041 && u <= 0x3096) u += 0x60;  // hiragana to katakana
    const auto it = halfWidthKana().constFind(QChar(u));
    if (it == halfWidthKana().cend()) return std::nullopt;
    out += it.value();
  }
  return out;
}

// Half-width, large kana, upper-case letters, one blank between words; what
// the banks do not take is kept.
QString halfWidthName(const QString& text) {
  QString out;
  bool blank = false;
  const std::optional<QString> quick = quickHalfWidth(text);
  for (QChar c : quick ? *quick : transliterate(largeFullWidthKana(text))) {
    if (c.isSpace()) {
      blank = true;
      continue;
    }
    if (blank && !out.isEmpty()) out += ' ';
    blank = false;
    c = largeKana(c);
    if (c.unicode() < 0x80) c = c.toUpper();
    out += c;
  }
  return out;
}

bool isHalfWidthText(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x80 && !(u >= 0xFF61 && u <= 0xFF9F)) return false;
    if (u >= 0xFF67 && u <= 0xFF6F) return false;  // small kana: made large by halfWidthName
  }
  return true;
}

// Written after large kana: ｼﾔｷﾖｳ is how ｼｬｷｮｳ comes in bank data.
// 株式, 有限, 医療法人, 社会福祉法人, 社会福祉協議会, 財団, 社団, NPO, 合同, 合名,
// 合資, 学校法人.
const char kBodies[] = "(?:ｶ|ﾕ|ｲ|ﾌｸ|ｼﾔｷﾖｳ|ｻﾞｲ|ｼﾔ|ﾄｸﾋ|ﾄﾞ|ﾒ|ｼ|ｶﾞｸ)";

QString withoutBodies(QString name) {
  static const QRegularExpression code(QStringLiteral("^\\d{1,10} "));
  static const QRegularExpression atStart(QStringLiteral("^") + kBodies + "\\)");
  static const QRegularExpression between(QStringLiteral("\\(") + kBodies + "\\)");
  static const QRegularExpression atEnd(QStringLiteral("\\(") + kBodies + "$");
  name.remove(code);
  name.remove(atStart);
  name.remove(between);
  name.remove(atEnd);
  return name;
}

}  // namespace

QString PayerNameKey(const QString& name) {
  // Bank data is half-width already: ICU only for what is typed.
  QString key = isHalfWidthText(name) ? name.toUpper().simplified() : halfWidthName(name);
  if (key.contains(')') || key.contains('(') || (!key.isEmpty() && key[0].isDigit()))
    key = withoutBodies(key);
  key.remove(' ');
  key.remove('-');
  key.remove('.');
  // NFKC joins ｶ and ﾞ into ガ and makes every kana full-width.
  return key.normalized(QString::NormalizationForm_KC);
}

QString PayerNameOfKana(const QString& familyKana, const QString& firstKana) {
  return halfWidthName(familyKana + ' ' + firstKana).left(kPayerNameLength);
}
