// The names the banks take: each case a name as typed and what the bank
// file holds, or the character the conversion refuses; and the refusals of
// the settings and accounts that hold such names, each naming the character
// and its place, or the length.

#include <gtest/gtest.h>

#include "core/bank_kana.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/debit_request/debit_settings.h"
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

// Each name goes where the office types it: 委託者名 on 口座振替の設定,
// 預金者名 on 口座情報 and in the accounts' CSV; and, as already stored,
// where the request checks the settings before writing.
TEST(BankKanaTest, ARefusedNameNamesTheCharacterAndItsPlaceOrItsLength) {
  struct RefusedName {
    const char* typed;
    const char* refusal;
  };
  const RefusedName consignorNames[] = {
      {"ホロネ介護", "委託者名: 「介」は銀行が受け付けない文字です（4文字目）。"},
      {"カ）ホロネ・カイゴ", "委託者名: 「・」は銀行が受け付けない文字です（6文字目）。"},
      {"ホロネ,カイゴ", "委託者名: 「,」は銀行が受け付けない文字です（4文字目）。"},
      {"ホロネ\aカイゴ", "委託者名: U+0007は銀行が受け付けない文字です（4文字目）。"},
      {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK", "委託者名: 半角40文字までです（41文字）。"},
      // 21 typed, 41 in the bank's characters
      {"ガガガガガガガガガガガガガガガガガガガガカ", "委託者名: 半角40文字までです（41文字）。"},
  };
  const RefusedName holderNames[] = {
      {"山田 タロウ", "預金者名: 「山」は銀行が受け付けない文字です（1文字目）。"},
      {"ヤマダ　ﾀﾛｳ&", "預金者名: 「&」は銀行が受け付けない文字です（8文字目）。"},
      {"ヤマダ 𠮷オ", "預金者名: 「𠮷」は銀行が受け付けない文字です（5文字目）。"},
      {"ｦｶﾞﾀ", "預金者名: 「ｦ」は銀行が受け付けない文字です（1文字目）。"},
      {"ガギグゲゴザジズゼゾダヂヅデドア", "預金者名: 半角30文字までです（31文字）。"},
  };
  for (const RefusedName& c : consignorNames) {
    SCOPED_TRACE(c.typed);
    DebitSettings settings;
    settings.consignorName = QString::fromUtf8(c.typed);
    try {
      NormalizeDebitSettings(settings);
      ADD_FAILURE() << "taken as " << settings.consignorName.toStdString();
    } catch (const InputError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(c.refusal));
    }
  }
  for (const RefusedName& c : holderNames) {
    SCOPED_TRACE(c.typed);
    PatientAccount account;
    account.bankCode = "0005";
    account.branchCode = "001";
    account.accountType = "1";
    account.accountNumber = "1234567";
    account.holderName = QString::fromUtf8(c.typed);
    try {
      NormalizeAccount(account);
      ADD_FAILURE() << "taken as " << account.holderName.toStdString();
    } catch (const InputError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(c.refusal));
    }
  }

  // A name stored by other means is checked as it stands, not converted.
  const RefusedName stored[] = {
      {"ﾎﾛﾈ ｶｲｺﾞ", ""},
      {"ﾎﾛﾈｶｲｺﾞ･", "委託者名: 「･」は銀行が受け付けない文字です（8文字目）。"},
      {"ﾎﾛﾈ ｶｲｺﾞ ｷｭｳ", "委託者名: 「ｭ」は銀行が受け付けない文字です（11文字目）。"},
      {"horone", "委託者名: 「h」は銀行が受け付けない文字です（1文字目）。"},
      {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK", "委託者名: 半角40文字までです（41文字）。"},
  };
  for (const RefusedName& c : stored) {
    SCOPED_TRACE(c.typed);
    DebitSettings settings;
    settings.consignorCode = "0001234567";
    settings.consignorName = QString::fromUtf8(c.typed);
    settings.bankCode = "0005";
    settings.branchCode = "001";
    settings.accountNumber = "7654321";
    const QString refusal = QString::fromUtf8(c.refusal);
    EXPECT_EQ(DebitSettingsProblem(settings),
              refusal.isEmpty() ? refusal : refusal + "口座振替の設定で直してください。");
  }
}
