// The filters' pattern match.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>

#include "core/pattern.h"
#include "utf8_text.h"

namespace {

// The filters put the typed text between two "*".
bool filterKeeps(const char* text, const char* typed) {
  return MatchesPattern(u(text), "*" + u(typed) + "*");
}

}  // namespace

TEST(Pattern, Table) {
  const struct {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      // Plain patterns and the whole-text rule.
      {"", "", true},
      {"a", "", false},
      {"", "*", true},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"abc", "abcd", false},
      {"たなかいちろう", "*た*", true},
      {"やまだたろう", "*た*", true},
      {"やまだあきこ", "*か*", false},
      {"012", "*12*", true},
      {"120", "*12*", true},
      {"102", "*12*", false},
      // "?" is any one character, surrogate pairs included.
      {"123", "1?3", true},
      {"1A3", "1?3", true},
      {"13", "1?3", false},
      {"1223", "1?3", false},
      {"", "?", false},
      {"", "*?*", false},
      {"𠮷", "?", true},
      {"𠮷野家", "??", false},
      {"𠮷野家", "???", true},
      {"𠮷野家", "[𠮷]*", true},
      // No folding of case, width or kana.
      {"やまだあきこ", "*あ*", true},
      {"ヤマダアキコ", "*あ*", false},
      {"ABC", "abc", false},
      {"ＡＢＣ", "ABC", false},
      {"ｱ", "ア", false},
      {"１", "#", false},
      // "#": one ASCII digit.
      {"5", "#", true},
      {"x", "#", false},
      {"A-12", "A-##", true},
      {"A-1", "A-##", false},
      // Lists, negated lists, ranges.
      {"b", "[abc]", true},
      {"d", "[abc]", false},
      {"d", "[!abc]", true},
      {"a", "[!abc]", false},
      {"", "[!abc]", false},
      {"m", "[a-z]", true},
      {"M", "[a-z]", false},
      {"M", "[!a-z]", true},
      {"5", "[0-9A-F]", true},
      {"E", "[0-9A-F]", true},
      {"G", "[0-9A-F]", false},
      {"か", "[あ-お]", false},
      {"う", "[あ-お]", true},
      {"-", "[a-]", true},
      {"-", "[-a]", true},
      {"b", "[-a]", false},
      {"!", "[!]", true},
      // Wildcards inside a list stand for themselves.
      {"*", "[*]", true},
      {"x", "[*]", false},
      {"?", "[?]", true},
      {"#", "[#]", true},
      {"[", "[[]", true},
      {"a]", "a]", true},
      // "[]" stands for nothing.
      {"", "[]", true},
      {"ab", "a[]b", true},
      // Stars anywhere.
      {"abcabc", "*abc", true},
      {"abcab", "*abc", false},
      {"abc", "a*c", true},
      {"ac", "a*c", true},
      {"abcbd", "a*b?", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppix", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(u(c.text), u(c.pattern)), c.matches)
        << "\"" << c.text << "\" like \"" << c.pattern << "\"";
}

TEST(Pattern, FilterWrapper) {
  EXPECT_TRUE(filterKeeps("たなかいちろう", ""));  // an empty filter keeps every row
  EXPECT_TRUE(filterKeeps("", ""));
  EXPECT_TRUE(filterKeeps("たなかいちろう", "た"));
  EXPECT_TRUE(filterKeeps("やまだたろう", "た"));
  EXPECT_FALSE(filterKeeps("", "?"));
  EXPECT_TRUE(filterKeeps("0012", "1#"));
  EXPECT_FALSE(filterKeeps("0012", "#1#3"));
}

TEST(Pattern, MalformedPatternsThrow) {
  for (const char* pattern : {"[", "*[", "a[bc", "[!", "[a-", "[z-a]", "*[9-0]*"})
    EXPECT_THROW(MatchesPattern("abc", u(pattern)), PatternError) << pattern;
  // Even when the text could never reach the bad part.
  EXPECT_THROW(MatchesPattern("", "x["), PatternError);
}

// The user reads the reason under a screen's message: it says in Japanese
// what is wrong, and CheckPattern finds it without a text to match.
TEST(Pattern, AMalformedPatternSaysWhatIsWrongInJapanese) {
  const struct {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"[", "検索文字列の「[」に対応する「]」がありません。"},
      {"たな[か", "検索文字列の「[」に対応する「]」がありません。"},
      {"*[z-a]*",
       "検索文字列の範囲「z-a」は大きい文字から始まっています。「a-z」のように小さい文字から書いてください。"},
      {"[ん-あ]",
       "検索文字列の範囲「ん-あ」は大きい文字から始まっています。「あ-ん」のように小さい文字から書いてください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      CheckPattern(u(c.pattern));
      ADD_FAILURE() << "no PatternError";
    } catch (const PatternError& error) {
      EXPECT_EQ(error.message(), u(c.message));
    }
    EXPECT_THROW(MatchesPattern("abc", u(c.pattern)), PatternError);
  }
  for (const char* good : {"", "*", "[a-z]", "[!0-9]", "[]", "た?な#"})
    EXPECT_NO_THROW(CheckPattern(u(good))) << good;
}

TEST(Pattern, ManyStarsStayFast) {
  const QString text = QString(2000, 'a');
  const QString pattern = QString("*a").repeated(40) + "b";
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(MatchesPattern(text, pattern));
  EXPECT_TRUE(MatchesPattern(text + "b", pattern));
  EXPECT_LT(timer.elapsed(), 1000);
}
