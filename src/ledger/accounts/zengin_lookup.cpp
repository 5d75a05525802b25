#include <QHash>
#include <mutex>

#include "ledger/accounts/zengin_table.h"

namespace {

struct ZenginBank {
  QString name;
  QHash<QString, QString> branches;
};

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
      const QString name = line.mid(space + 1).toString();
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

}  // namespace

std::optional<QString> ZenginBankName(const QString& bankCode) {
  const auto it = zenginBanks().constFind(bankCode);
  if (it == zenginBanks().cend()) return std::nullopt;
  return it->name;
}

std::optional<QString> ZenginBranchName(const QString& bankCode, const QString& branchCode) {
  const auto it = zenginBanks().constFind(bankCode);
  if (it == zenginBanks().cend()) return std::nullopt;
  const auto branch = it->branches.constFind(branchCode);
  if (branch == it->branches.cend()) return std::nullopt;
  return *branch;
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
