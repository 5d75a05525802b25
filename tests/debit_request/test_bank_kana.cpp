// The names the banks take: each case a name as typed and what the bank
// file holds, or the character the conversion refuses.

#include <gtest/gtest.h>

#include "core/bank_kana.h"
#include "qstring_printer.h"

namespace {

struct KanaCase {
  const char* typed;
  const char* bank;  // nullptr: refused
  const char* refused = nullptr;
  int position = 0;
};

const KanaCase kKanaCases[] = {
    {"ヤマダ タロウ", "ﾔﾏﾀﾞ ﾀﾛｳ"},
    {"やまだ　たろう", "ﾔﾏﾀﾞ ﾀﾛｳ"},             // hiragana, full-width space
    {"ｷｭｳ", "ｷﾕｳ"},                             // small half-width kana
    {"キュウ ジョウ", "ｷﾕｳ ｼﾞﾖｳ"},              // small full-width kana
    {"ァィゥェォャュョッヮヵヶ", "ｱｲｳｴｵﾔﾕﾖﾂﾜｶｹ"},
    {"ぁぃぅぇぉゃゅょっゎ", "ｱｲｳｴｵﾔﾕﾖﾂﾜ"},
    {"パピプペポ ヴ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ｳﾞ"},
    {"ﾊﾟﾝ", "ﾊﾟﾝ"},                             // already the bank's
    {"スーパー", "ｽ-ﾊﾟ-"},                        // ー
    {"ｽｰﾊﾟｰ", "ｽ-ﾊﾟ-"},                          // ｰ
    {"ｶ)ﾎﾛﾈ", "ｶ)ﾎﾛﾈ"},
    {"カ）ホロネ", "ｶ)ﾎﾛﾈ"},                      // full-width parenthesis
    {"abc Def", "ABC DEF"},                      // letters upper case
    {"ａｂｃ１２３", "ABC123"},                   // full-width letters and digits
    {"Ａ．Ｂ／Ｃ－１", "A.B/C-1"},
    {"  ヤマダ   タロウ  ", "ﾔﾏﾀﾞ ﾀﾛｳ"},          // blanks at the ends and runs of them
    {"", ""},
    {"山田", nullptr, "山", 1},
    {"ヤマダ・タロウ", nullptr, "・", 4},
    {"ヤマダ,タロウ", nullptr, ",", 4},
    {"ヲ", nullptr, "ヲ", 1},
    {"ｦ", nullptr, "ｦ", 1},
    {"ヤマダ「タロウ」", nullptr, "「", 4},
    {"￥100", nullptr, "￥", 1},
    {"ヤマダ&", nullptr, "&", 4},
    {"ヤマダ𠮷", nullptr, "𠮷", 4},
};

}  // namespace

TEST(BankKanaTest, ConvertsOrRefusesEachCase) {
  for (const KanaCase& c : kKanaCases) {
    const QString typed = QString::fromUtf8(c.typed);
    SCOPED_TRACE(c.typed);
    if (c.bank) {
      EXPECT_EQ(ToBankKana(typed), QString::fromUtf8(c.bank));
      EXPECT_TRUE(IsBankKana(ToBankKana(typed)));
      continue;
    }
    try {
      const QString converted = ToBankKana(typed);
      ADD_FAILURE() << "taken as " << converted.toStdString();
    } catch (const BankKanaError& error) {
      EXPECT_EQ(error.character(), QString::fromUtf8(c.refused));
      EXPECT_EQ(error.position(), c.position);
      EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.refused)))
          << error.message().toStdString();
    }
  }
}

TEST(BankKanaTest, WritesJisX0201Bytes) {
  EXPECT_EQ(BankKanaBytes("ﾔﾏﾀﾞ ﾀﾛｳ"), QByteArray("\xD4\xCF\xC0\xDE\x20\xC0\xDB\xB3"));
  EXPECT_EQ(BankKanaBytes("ｱﾝﾟ AZ09()./-"), QByteArray("\xB1\xDD\xDF AZ09()./-"));
  EXPECT_THROW(BankKanaBytes("ヤ"), BankKanaError);
  EXPECT_THROW(BankKanaBytes("a"), BankKanaError);
}
