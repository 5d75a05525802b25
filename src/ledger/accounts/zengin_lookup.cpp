#include <QHash>
#include <mutex>

#include "ledger/accounts/zengin_table.h"

namespace {

struct ZenginName {
  QString name;
  QString kana;  // full-width katakana, as the data set has it
};

struct ZenginBank {
  ZenginName name;
  QHash<QString, ZenginName> branches;
};

ZenginName zenginName(QStringView text) {
  const qsizetype tab = text.indexOf('\t');
  if (tab < 0) return {text.toString(), {}};
  return {text.left(tab).toString(), text.mid(tab + 1).toString()};
}

const ZenginName* findZengin(const QString& bankCode, const QString* branchCode);

// The table parsed once, on first use.
const QHash<QString, ZenginBank>& zenginBanks() {
  static QHash<QString, ZenginBank> banks;
  static std::once_flag parsed;
  std::call_once(parsed, [] {
    QString text;
    for (const char* const* piece = kZenginTablePieces; *piece; ++piece)
      text += QString::fromUtf8(*piece);
    ZenginBank* bank = nullptr;
    for (QStringView line : QStringView(text).split('\n', Qt::SkipEmptyParts)) {
      const qsizetype space = line.indexOf(' ');
      if (space < 0) continue;
      const QString code = line.left(space).toString();
      const ZenginName name = zenginName(line.mid(space + 1));
      if (code.size() == 4) {
        bank = &banks[code];
        bank->name = name;
      } else if (bank) {
        bank->branches.insert(code, name);
      }
    }
  });
  return banks;
}

// The bank's names, or its branch's when `branchCode` is given.
const ZenginName* findZengin(const QString& bankCode, const QString* branchCode) {
  const auto it = zenginBanks().constFind(bankCode);
  if (it == zenginBanks().cend()) return nullptr;
  if (!branchCode) return &it->name;
  const auto branch = it->branches.constFind(*branchCode);
  return branch == it->branches.cend() ? nullptr : &branch.value();
}

}  // namespace

std::optional<QString> ZenginBankName(const QString& bankCode) {
  const ZenginName* found = findZengin(bankCode, nullptr);
  if (!found) return std::nullopt;
  return found->name;
}

std::optional<QString> ZenginBranchName(const QString& bankCode, const QString& branchCode) {
  const ZenginName* found = findZengin(bankCode, &branchCode);
  if (!found) return std::nullopt;
  return found->name;
}

std::optional<QString> ZenginBankKana(const QString& bankCode) {
  const ZenginName* found = findZengin(bankCode, nullptr);
  if (!found) return std::nullopt;
  return found->kana;
}

std::optional<QString> ZenginBranchKana(const QString& bankCode, const QString& branchCode) {
  const ZenginName* found = findZengin(bankCode, &branchCode);
  if (!found) return std::nullopt;
  return found->kana;
}

QString UnknownBankCodeWarning(const QString& bankCode, const QString& branchCode) {
  const QString source = QString("全銀協の一覧（zengin-code %1）").arg(kZenginVersion);
  if (!ZenginBankName(bankCode))
    return QString("金融機関コード %1 は%2にありません。").arg(bankCode, source);
  if (!ZenginBranchName(bankCode, branchCode))
    return QString("%1 の支店コード %2 は%3にありません。")
        .arg(*ZenginBankName(bankCode), branchCode, source);
  return {};
}

namespace {

QString paddedIfDigits(const QString& typed, int width) {
  const QString text = typed.trimmed();
  bool digits = !text.isEmpty() && text.size() <= width;
  for (QChar c : text) digits = digits && c >= '0' && c <= '9';
  return digits ? text.rightJustified(width, '0') : text;
}

}  // namespace

TypedCodeNames NamesOfTypedCodes(const QString& bankTyped, const QString& branchTyped) {
  const QString unknown = QStringLiteral("（一覧にないコード）");
  const QString bank = paddedIfDigits(bankTyped, 4);
  const QString branch = paddedIfDigits(branchTyped, 3);
  TypedCodeNames names;
  const std::optional<QString> bankName = ZenginBankName(bank);
  if (!bank.isEmpty()) names.bank = bankName.value_or(unknown);
  if (!branch.isEmpty() && bankName) names.branch = ZenginBranchName(bank, branch).value_or(unknown);
  return names;
}
