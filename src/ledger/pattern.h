#pragma once
// The filters' pattern match: "*" any run, "?" any one character, "#" any
// one digit, "[list]" and "[!list]" with ranges such as "[a-z]"; everything
// else compared by code point, without folding case, width or kana.

#include <QString>
#include <stdexcept>

class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PatternError for a malformed pattern (an unclosed "[").
bool MatchesPattern(const QString& text, const QString& pattern);
