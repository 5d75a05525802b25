#pragma once
// The filters' pattern match: "*" any run, "?" any one character, "#" any
// one digit, "[list]" and "[!list]" with ranges such as "[a-z]"; everything
// else compared by code point, without folding case, width or kana.

#include <QString>

#include "core/errors.h"

// A malformed pattern; message() (and what(), in UTF-8) says in Japanese,
// for the user, what is wrong with it.
class PatternError : public InputError {
 public:
  using InputError::InputError;
};

// Throws PatternError for a malformed pattern (an unclosed "[", a range
// such as "[z-a]" that runs backwards).
bool MatchesPattern(const QString& text, const QString& pattern);
// The same check without a text: throws PatternError when MatchesPattern
// would.
void CheckPattern(const QString& pattern);
