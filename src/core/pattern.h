#pragma once
// The filters' pattern match: "*" any run, "?" any one character, "#" any
// one digit, "[list]" and "[!list]" with ranges such as "[a-z]"; everything
// else compared by code point, without folding case, width or kana.

#include <QString>
#include <stdexcept>

// A malformed pattern; what() says in Japanese, for the user, what is wrong
// with it (UTF-8).
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  QString message() const { return QString::fromStdString(what()); }
};

// Throws PatternError for a malformed pattern (an unclosed "[", a range
// such as "[z-a]" that runs backwards).
bool MatchesPattern(const QString& text, const QString& pattern);
// The same check without a text: throws PatternError when MatchesPattern
// would.
void CheckPattern(const QString& pattern);
