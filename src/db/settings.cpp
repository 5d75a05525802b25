/*
 * Builds the connection record in layers: built-in defaults, then the values found in
 * properity.xml, then the Firebird folder from the registry. The record, its loaded flag and the
 * lock-wait limit are static objects handed out by reference, so LoadDbSettings and its callers
 * share one copy. File paths start from ProgramFolder(), so another folder has to be set before
 * loading.
 */
#include "db/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <memory>

#include "core/system.h"

namespace {

// Empty means no override: ProgramFolder() then falls back to the executable's folder.
QString g_programFolder;

struct Entry {
  QString DbSettings::*field;
  const char* xpath;
};

// DsnName and FirebirdRoot have no row here, so the XML cannot change them.
const Entry kEntries[] = {
    {&DbSettings::Server, "//properties[@id='DBConfig']/property[@id='Server']"},
    {&DbSettings::Path, "//properties[@id='DBConfig']/property[@id='Path']"},
    {&DbSettings::UserName, "//properties[@id='DBConfig']/property[@id='UserName']"},
    {&DbSettings::Password, "//properties[@id='DBConfig']/property[@id='Password']"},
    {&DbSettings::CharSet, "//properties[@id='DBConfig']/property[@id='CharSet']"},
    {&DbSettings::Port, "//properties[@id='DBConfig']/property[@id='Port']"},
};

void ignoreXmlError(void*, xmlError*) {}

// Files from Windows declare Shift_JIS but hold CP932 (①, ㈱, 髙, and "\" as
// a backslash); let libxml2 decode them as what they are.
void prepareXmlOnce() {
  // The alias table is global to libxml2; the static initializer fills it once, however often the
  // settings are loaded.
  static const bool prepared = [] {
    xmlAddEncodingAlias("CP932", "Shift_JIS");
    xmlAddEncodingAlias("CP932", "SJIS");
    xmlAddEncodingAlias("CP932", "x-sjis");
    return true;
  }();
  (void)prepared;
}

// LoadDbSettings declares the XPath context after the document, so the context is freed before the
// document it points into.
struct DocDeleter { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
struct XPathContextDeleter { void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); } };
struct XPathObjectDeleter { void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); } };

// The text of the first node matching `xpath`, or nothing when none matches.
std::optional<QString> firstMatch(xmlXPathContext* context, const char* xpath) {
  std::unique_ptr<xmlXPathObject, XPathObjectDeleter> found(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context));
  // Only a missing node gives nothing. A matched property without text still returns a value,
  // which replaces the default.
  if (!found || !found->nodesetval || found->nodesetval->nodeNr == 0) return std::nullopt;
  xmlChar* content = xmlNodeGetContent(found->nodesetval->nodeTab[0]);
  QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString("");
  xmlFree(content);
  return text;
}

void setDefaults(DbSettings& s) {
  s.DsnName = "horo5";
  s.Server = "127.0.0.1";
  s.Path = "C:\\Program Files\\horo4.5\\data\\horo.fdb";
  s.UserName = "sysdba";
  s.Password = DefaultDatabasePassword();
  s.CharSet = "SJIS_0208";
  s.Port = "3050";
}

}  // namespace

DbSettings& dbSettings() {
  static DbSettings settings;
  return settings;
}

bool& settingsLoaded() {
  static bool loaded = false;
  return loaded;
}

namespace {
constexpr std::chrono::seconds kLongestLockWait{5};
constexpr std::chrono::seconds kShortestLockWait{1};
}  // namespace

std::chrono::milliseconds& lockWaitLimitSetting() {
  static std::chrono::milliseconds limit = kLongestLockWait;
  return limit;
}

QString ProgramFolder() {
  if (!g_programFolder.isEmpty()) return g_programFolder;
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder) { g_programFolder = folder; }

// ProgramFolder() converts its fallback to native separators, so the check for a trailing one also
// works on Windows, where Qt itself returns "/".
QString JoinPath(const QString& folder, const QString& fileName) {
  const QChar separator = QDir::separator();
  if (folder.endsWith(separator)) return folder + fileName;
  return folder + separator + fileName;
}

QString DefaultDatabasePassword() {
  QSettings ini(JoinPath(ProgramFolder(), "hoseikyu.ini"), QSettings::IniFormat);
  return ini.value("database/DefaultPassword").toString();
}

std::chrono::milliseconds LockWaitLimitFromIni() {
  QSettings ini(JoinPath(ProgramFolder(), "hoseikyu.ini"), QSettings::IniFormat);
  bool isNumber = false;
  const int seconds = ini.value("database/LockWaitSeconds").toString().trimmed().toInt(&isNumber);
  if (!isNumber) return kLongestLockWait;
  // 30 becomes 5 and 0 becomes 1. The lower bound matters because Db::setLockWaitLimit takes zero
  // as waiting without limit.
  return std::clamp(std::chrono::seconds(seconds), kShortestLockWait, kLongestLockWait);
}

int DebitCodeLastCharactersFromIni() {
  constexpr int kCustomerNumberLength = 20;
  QSettings ini(JoinPath(ProgramFolder(), "hoseikyu.ini"), QSettings::IniFormat);
  bool isNumber = false;
  const int characters =
      ini.value("debit/PatientCodeFromLastCharacters").toString().trimmed().toInt(&isNumber);
  // Out-of-range values are not clamped here: 8 stays 8, but 21 gives 0 and so selects the other
  // comparison.
  if (!isNumber || characters < 1 || characters > kCustomerNumberLength) return 0;
  return characters;
}

void LoadDbSettings() {
  prepareXmlOnce();
  xmlSetStructuredErrorFunc(nullptr, ignoreXmlError);
  const QByteArray file = QFile::encodeName(JoinPath(ProgramFolder(), "properity.xml"));
  std::unique_ptr<xmlDoc, DocDeleter> doc(
      xmlReadFile(file.constData(), nullptr, XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET));

  // Defaults go in first on each load, so values from an earlier load do not linger; a missing or
  // malformed file leaves them standing.
  DbSettings& s = dbSettings();
  setDefaults(s);
  if (doc) {
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(doc.get()));
    for (const Entry& entry : kEntries) {
      if (std::optional<QString> text = firstMatch(context.get(), entry.xpath)) s.*entry.field = *text;
    }
  }
  s.FirebirdRoot = system().readRegistryValue(kFirebirdInstanceValue);
  lockWaitLimitSetting() = LockWaitLimitFromIni();
  // Set even when no XML could be read: the flag says that loading ran, not that the file was
  // found.
  settingsLoaded() = true;
}
