#pragma once
// Names as the banks take them (預金者名, 委託者名): the one place that turns
// what an office types into the bank's character set, half-width katakana,
// upper-case letters, digits, space and ( ) . - /, written as JIS X 0201.
//
//  - full-width forms and hiragana become half-width katakana (ガ → ｶﾞ);
//  - small kana become large (キュウ → ｷﾕｳ), since banks refuse ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ;
//  - letters become upper case;
//  - ー (and ｰ, －, ‐) becomes "-", a full-width space a space.
// Whatever is still outside the set is refused, and the refusal names the
// character: ｦ, ･, 「」, ¥ and the comma are taken by some banks only.

#include <QByteArray>
#include <QString>

#include "core/errors.h"

// A name the banks would not take; message() names the character and where
// it stands ("「ｦ」は銀行が受け付けない文字です（3文字目）。"), `character` is
// the character itself as typed.
class BankKanaError : public InputError {
 public:
  BankKanaError(const QString& character, int position, const QString& message);
  const QString& character() const { return character_; }
  // The character's place in the text as typed, counted from 1.
  int position() const { return position_; }

 private:
  QString character_;
  int position_;
};

// The name in the bank's characters; throws BankKanaError.  Blanks at both
// ends are removed and runs of blanks become one.
QString ToBankKana(const QString& text);

// True when every character of `text` is in the bank's set already.
bool IsBankKana(const QString& text);

// `text`, already in the bank's set, as JIS X 0201 bytes (one a character);
// throws BankKanaError for a character outside the set.
QByteArray BankKanaBytes(const QString& text);

// A field of the bank file that holds a name: what refusals call it and how
// many characters it holds (委託者名 40, 預金者名 30).
struct BankTextField {
  QString name;
  int limit = 0;
};

// `typed` in the bank's characters (ToBankKana), at most the field's limit of
// them.  Throws BankKanaError for a character the banks refuse and
// InputError for a name too long, each with BankTextRefusal's text.
QString ToBankText(const BankTextField& field, const QString& typed);

// Why the banks would refuse `text` as it stands, not converted (a stored
// name): the field, then the first character outside the bank's set and its
// place ("委託者名: 「ｦ」は銀行が受け付けない文字です（3文字目）。"), or the
// length ("委託者名: 半角40文字までです（41文字）。"); empty when they take it.
QString BankTextRefusal(const BankTextField& field, const QString& text);

// A payer's name as the bank gives it (振込依頼人名) or a patient's kana as
// typed, reduced to what two spellings of one name share: half-width forms
// and hiragana alike, small kana written large, a voiced mark joined to its
// kana (ｶﾞ and ガ alike), without blanks, "-" and ".", without the payer's
// code in front (up to 10 digits and a blank) and without the abbreviations
// of companies and bodies (ｶ) at the start, (ｶ) between, (ｶ at the end; ﾕ),
// ｲ), ﾌｸ), ｼﾔｷﾖｳ) and the like).  Empty when nothing is left.
QString PayerNameKey(const QString& name);

// The payer name field holds 48 characters: a longer name is cut there.
inline constexpr int kPayerNameLength = 48;

// A patient's kana ("やまだ" and "たろう") as the bank would write it as a
// payer name: half-width, family name first and one blank between, cut at
// kPayerNameLength characters.  Characters the banks do not take stay as
// they are.
QString PayerNameOfKana(const QString& familyKana, const QString& firstKana);
