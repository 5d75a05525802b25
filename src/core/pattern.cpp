#include "core/pattern.h"

#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace {

// One element of a compiled pattern.  Every kind but Star stands for exactly
// one character of the text.
struct Token {
  enum class Kind { Star, AnyChar, Digit, Literal, Set };
  Kind kind = Kind::Literal;
  uint literal = 0;
  bool negated = false;                              // Set: "[!...]"
  std::vector<std::pair<uint, uint>> ranges;  // Set: single chars as c-c

  bool matches(uint c) const {
    switch (kind) {
      case Kind::AnyChar:
        return true;
      case Kind::Digit:
        return c >= U'0' && c <= U'9';
      case Kind::Literal:
        return c == literal;
      case Kind::Set: {
        bool inSet = false;
        for (const auto& [low, high] : ranges) {
          if (c >= low && c <= high) {
            inSet = true;
            break;
          }
        }
        return inSet != negated;
      }
      case Kind::Star:
        break;
    }
    return false;
  }
};

// Reads the list after a "[" at `pos`; leaves `pos` after the closing "]".
// Returns false for "[]", which stands for no character at all.
bool readSet(const QList<uint>& p, qsizetype& pos, Token& token) {
  ++pos;  // "["
  token.kind = Token::Kind::Set;
  if (pos < p.size() && p[pos] == U'!' && pos + 1 < p.size() && p[pos + 1] != U']') {
    token.negated = true;
    ++pos;
  }
  const qsizetype listStart = pos;
  while (pos < p.size() && p[pos] != U']') {
    const uint low = p[pos];
    // A hyphen between two characters makes a range; at the list's start or
    // end it stands for itself.
    if (pos + 2 < p.size() && p[pos + 1] == U'-' && p[pos + 2] != U']') {
      const uint high = p[pos + 2];
      if (high < low)
        throw PatternError(QString("検索文字列の範囲「%1-%2」は大きい文字から始まっています。"
                                   "「%2-%1」のように小さい文字から書いてください。")
                               .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(&low), 1),
                                    QString::fromUcs4(reinterpret_cast<const char32_t*>(&high), 1)));
      token.ranges.emplace_back(low, high);
      pos += 3;
    } else {
      token.ranges.emplace_back(low, low);
      ++pos;
    }
  }
  if (pos >= p.size())
    throw PatternError(QString("検索文字列の「[」に対応する「]」がありません。"));
  ++pos;  // "]"
  return pos - 1 > listStart || token.negated;
}

std::vector<Token> compile(const QList<uint>& p) {
  std::vector<Token> tokens;
  qsizetype pos = 0;
  while (pos < p.size()) {
    const uint c = p[pos];
    Token token;
    if (c == U'*') {
      ++pos;
      if (!tokens.empty() && tokens.back().kind == Token::Kind::Star) continue;
      token.kind = Token::Kind::Star;
    } else if (c == U'?') {
      ++pos;
      token.kind = Token::Kind::AnyChar;
    } else if (c == U'#') {
      ++pos;
      token.kind = Token::Kind::Digit;
    } else if (c == U'[') {
      if (!readSet(p, pos, token)) continue;  // "[]": nothing to match
    } else {
      ++pos;
      token.literal = c;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

void CheckPattern(const QString& pattern) { compile(pattern.toUcs4()); }

bool MatchesPattern(const QString& text, const QString& pattern) {
  const std::vector<Token> tokens = compile(pattern.toUcs4());
  const QList<uint> t = text.toUcs4();

  // Greedy matching that goes back only to the latest "*": every other token
  // takes exactly one character, so the latest star is the only choice worth
  // revisiting.  At most text length x pattern length steps.
  qsizetype ti = 0;
  std::size_t pi = 0;
  std::size_t starPi = tokens.size();  // none yet
  qsizetype starTi = 0;
  while (ti < t.size()) {
    if (pi < tokens.size() && tokens[pi].kind == Token::Kind::Star) {
      starPi = pi++;
      starTi = ti;
    } else if (pi < tokens.size() && tokens[pi].matches(t[ti])) {
      ++pi;
      ++ti;
    } else if (starPi != tokens.size()) {
      pi = starPi + 1;
      ti = ++starTi;
    } else {
      return false;
    }
  }
  while (pi < tokens.size() && tokens[pi].kind == Token::Kind::Star) ++pi;
  return pi == tokens.size();
}
