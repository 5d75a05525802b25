/*
 * Keeps one folder per purpose in a per-user INI file, under "folders/" plus the purpose; reader
 * and writer must pass the same purpose.
 */
#include "platform/remembered_folder.h"

#include <QSettings>

namespace {

QSettings userSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "hoseikyu", "hoseikyu");
}

}  // namespace

QString RememberedFolder(const QString& purpose) {
  return userSettings().value("folders/" + purpose).toString();
}

void RememberFolder(const QString& purpose, const QString& folder) {
  userSettings().setValue("folders/" + purpose, folder);
}
