/*
 * Answers which bank or branch a code belongs to, from a table read from a file and shared by all
 * callers. The lookups go through findZengin, which asks zenginTable for the current table; that
 * reads and parses the file when needed, under a lock. A failed read still gives a table, empty
 * and with its reason, so lookups find nothing and the message functions report the cause. Codes
 * are matched as exact text, so they must come zero-padded; only NamesOfTypedCodes pads them
 * itself.
 */
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <memory>
#include <mutex>

#include "db/settings.h"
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

// The table as read from one file, or why it could not be.
struct ZenginTable {
  // Compared with the current path to decide whether to read again.
  QString path;
  QString version;
  QString problem;  // the reason, empty when read
  QHash<QString, ZenginBank> banks;
};

// Tells bank lines from branch lines by length: four digits or three.
bool isCode(QStringView text, qsizetype digits) {
  if (text.size() != digits) return false;
  for (QChar c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Fills `table` from the file's text; the reason when the text is not a
// table's.
QString parseZenginTable(QStringView text, ZenginTable& table) {
  // The tab belongs to the prefix, so a first line with nothing after it is refused as having no
  // version.
  const QStringView versionField = u"zengin-code\t";
  const QList<QStringView> lines = text.split('\n');
  ZenginBank* bank = nullptr;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QStringView line = lines[i];
    if (line.endsWith('\r')) line.chop(1);  // saved by an editor with CR LF
    if (i == 0) {
      if (!line.startsWith(versionField) || line.size() == versionField.size())
        return QStringLiteral("1行目に版がありません");
      table.version = line.mid(versionField.size()).toString();
      continue;
    }
    // Also covers the empty piece that split() leaves after the file's last newline.
    if (line.isEmpty()) continue;
    const QList<QStringView> f = line.split('\t');
    // A three-digit line belongs to the latest bank line above it; before the first bank it is an
    // error. One bad line rejects the whole file, named by its number counted from 1.
    const bool bankLine = f.size() == 3 && isCode(f[0], 4);
    if (!bankLine && !(bank && f.size() == 3 && isCode(f[0], 3)))
      return QString("%1行目が一覧の行ではありません").arg(i + 1);
    const ZenginName name{f[1].toString(), f[2].toString()};
    if (bankLine) {
      // A bank code that comes again reopens its entry: the names are replaced and the branches
      // kept.
      bank = &table.banks[f[0].toString()];  // no other bank is added while it is in use
      bank->name = name;
    } else {
      bank->branches.insert(f[0].toString(), name);
    }
  }
  return {};
}

std::shared_ptr<const ZenginTable> readZenginTable(const QString& path) {
  auto table = std::make_shared<ZenginTable>();
  table->path = path;
  QFile file(path);
  if (!file.exists()) {
    table->problem = QStringLiteral("ファイルがありません");
  } else if (!file.open(QIODevice::ReadOnly)) {
    table->problem = QStringLiteral("ファイルを開けません");
  } else {
    // Stateless makes a character cut off at the end of the file an error instead of something
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError() below means something only
    // after it.
    const QString text = utf8(file.readAll());
    table->problem = utf8.hasError() ? QStringLiteral("UTF-8 の文字ではありません") : parseZenginTable(text, *table);
  }
  // Parsing may stop halfway with banks already added; clearing them keeps a partial table from
  // being used.
  if (!table->problem.isEmpty()) {
    table->version.clear();
    table->banks.clear();
  }
  return table;
}

// The table, read on first use.  Read again only when the program's folder
// is another one, as when a test runs the program from a folder of its own.
std::shared_ptr<const ZenginTable> zenginTable() {
  static std::mutex mutex;
  static std::shared_ptr<const ZenginTable> table;
  const QString path = ZenginTablePath();
  // Held during the read too, so threads arriving together wait for one read instead of each
  // starting their own.
  const std::lock_guard lock(mutex);
  // A failed read is kept as well: a file put right later under the same path is not read until
  // the program restarts.
  if (!table || table->path != path) table = readZenginTable(path);
  // The caller's shared pointer keeps its table alive even if another thread replaces it.
  return table;
}

// The bank's names, or its branch's when `branchCode` is given.
std::optional<ZenginName> findZengin(const QString& bankCode, const QString* branchCode) {
  // Held until the return, as the iterators below point into the table; the names are handed out
  // as copies.
  const std::shared_ptr<const ZenginTable> table = zenginTable();
  const auto it = table->banks.constFind(bankCode);
  if (it == table->banks.cend()) return std::nullopt;
  // Only a null pointer asks for the bank; an empty branch code is looked up like any other and
  // not found.
  if (!branchCode) return it->name;
  const auto branch = it->branches.constFind(*branchCode);
  if (branch == it->branches.cend()) return std::nullopt;
  return branch.value();
}

}  // namespace

QString ZenginTablePath() { return JoinPath(ProgramFolder(), kZenginTableFileName); }

QString ZenginTableVersion() { return zenginTable()->version; }

QString ZenginTableProblem() {
  const std::shared_ptr<const ZenginTable> table = zenginTable();
  if (table->problem.isEmpty()) return {};
  return QString("全銀協の一覧 %1 を読めませんでした（%2）。").arg(table->path, table->problem);
}

QString ZenginTableNote() {
  const QString problem = ZenginTableProblem();
  if (!problem.isEmpty()) return problem;
  return QString("全銀協の一覧（zengin-code %1）").arg(ZenginTableVersion());
}

std::optional<QString> ZenginBankName(const QString& bankCode) {
  const std::optional<ZenginName> found = findZengin(bankCode, nullptr);
  if (!found) return std::nullopt;
  return found->name;
}

std::optional<QString> ZenginBranchName(const QString& bankCode, const QString& branchCode) {
  const std::optional<ZenginName> found = findZengin(bankCode, &branchCode);
  if (!found) return std::nullopt;
  return found->name;
}

std::optional<QString> ZenginBankKana(const QString& bankCode) {
  const std::optional<ZenginName> found = findZengin(bankCode, nullptr);
  if (!found) return std::nullopt;
  return found->kana;
}

std::optional<QString> ZenginBranchKana(const QString& bankCode, const QString& branchCode) {
  const std::optional<ZenginName> found = findZengin(bankCode, &branchCode);
  if (!found) return std::nullopt;
  return found->kana;
}

QString UnknownBankCodeWarning(const QString& bankCode, const QString& branchCode) {
  // Comes first, because with an empty table every code would otherwise be reported as unknown.
  if (const QString problem = ZenginTableProblem(); !problem.isEmpty()) return problem;
  const QString source = ZenginTableNote();
  if (!ZenginBankName(bankCode))
    return QString("金融機関コード %1 は%2にありません。").arg(bankCode, source);
  // Reached only for a known bank, whose name can then stand in the message.
  if (!ZenginBranchName(bankCode, branchCode))
    return QString("%1 の支店コード %2 は%3にありません。")
        .arg(*ZenginBankName(bankCode), branchCode, source);
  return {};
}

namespace {

// Never throws, as the text may be half typed: with width 4, "1" becomes "0001", while "12345" and
// "12a" come back only trimmed.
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
  // Both names stay empty here, so an unreadable table does not mark good codes as unknown.
  if (!ZenginTableProblem().isEmpty()) return names;
  const std::optional<QString> bankName = ZenginBankName(bank);
  if (!bank.isEmpty()) names.bank = bankName.value_or(unknown);
  // Without a known bank the branch code cannot be judged, so its name stays empty. With the
  // table's own sample lines, "1" and "1" give みずほ and 東京営業部.
  if (!branch.isEmpty() && bankName) names.branch = ZenginBranchName(bank, branch).value_or(unknown);
  return names;
}
