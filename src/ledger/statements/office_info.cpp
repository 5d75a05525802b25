/*
 * Loads, saves and checks the office's particulars. Loading and saving both walk one table that
 * ties a setting name to a field of OfficeInfo, and go through the shared settings of the "office"
 * section. The checks work on the values alone and touch no database.
 */
#include "ledger/statements/office_info.h"

#include <QSettings>

#include "db/settings.h"
#include "ledger/settings/shared_settings.h"

namespace {

struct Key {
  const char* name;
  QString OfficeInfo::*field;
};

const QString kSection = QStringLiteral("office");

// A particular missing from this table is neither loaded nor saved. The names are the keys in the
// database and in the ini file alike, so a renamed one no longer finds its stored text.
const Key kKeys[] = {
    {"Name", &OfficeInfo::name},
    {"PostalCode", &OfficeInfo::postalCode},
    {"Address", &OfficeInfo::address},
    {"Telephone", &OfficeInfo::telephone},
    {"RegistrationNumber", &OfficeInfo::registrationNumber},
    {"BankAccounts", &OfficeInfo::bankAccounts},
    {"FootNote", &OfficeInfo::footNote},
    {"StampDuty", &OfficeInfo::stampDuty},
};

QString IniPath() { return JoinPath(ProgramFolder(), "hoseikyu.ini"); }

}  // namespace

OfficeInfo LoadOfficeInfo(Db& db) {
  const QHash<QString, QString> stored = ReadSharedSettings(db, kSection);
  QSettings ini(IniPath(), QSettings::IniFormat);
  OfficeInfo info;
  for (const Key& key : kKeys) {
    const auto it = stored.constFind(key.name);
    // The ini file counts only where the database has no row: a particular saved as empty stays
    // empty.
    info.*key.field = it != stored.cend() ? *it : ini.value(kSection + '/' + key.name).toString();
  }
  return info;
}

void SaveOfficeInfo(Db& db, const OfficeInfo& info) {
  QList<QPair<QString, QString>> settings;
  for (const Key& key : kKeys) settings.append({key.name, info.*key.field});
  WriteSharedSettings(db, kSection, settings);
}

std::optional<QString> NormalizeRegistrationNumber(const QString& typed) {
  // NFKC folds full-width letters and digits to their ASCII forms.
  QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
  text.remove(QChar(' '));
  text.remove(QChar('-'));
  text.remove(QChar(0x2010));  // hyphen
  text.remove(QChar(0x2212));  // minus sign
  text.remove(QChar(0x30FC));  // the long vowel mark often typed for a dash
  // Empty text is a valid result, distinct from nullopt, so OfficeInfoProblem accepts an office
  // without a number.
  if (text.isEmpty()) return QString();
  if (text.size() != 14 || text[0].toUpper() != QChar('T')) return std::nullopt;
  for (int i = 1; i < text.size(); ++i)
    if (text[i] < QChar('0') || text[i] > QChar('9')) return std::nullopt;
  text[0] = QChar('T');
  return text;
}

QString OfficeInfoProblem(const OfficeInfo& info) {
  if (!NormalizeRegistrationNumber(info.registrationNumber))
    return QStringLiteral("登録番号は「T」と13桁の数字で入力してください。\n(例: T1234567890123)");
  return QString();
}

bool ReceiptNeedsStampBox(const OfficeInfo& office, Money amount, bool onPaper) {
  return onPaper && office.stampDuty == kStampDutyCompany && amount >= Money::fromYen(50000);
}
