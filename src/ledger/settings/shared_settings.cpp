/*
 * Reads and writes one section's rows of HOSEIKYU_SETTING, where a row's name is the section, a
 * slash and the setting's own name; both functions add that prefix themselves, and callers handle
 * only the part after it.
 */
#include "ledger/settings/shared_settings.h"

#include <QSqlQuery>

#include "db/database.h"

QHash<QString, QString> ReadSharedSettings(Db& db, const QString& section) {
  QSqlQuery q(db.connection());
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT SETTING_NAME, SETTING_TEXT FROM HOSEIKYU_SETTING"
                           " WHERE SETTING_NAME STARTING WITH ?"));
  // The slash keeps "office" from also matching a section such as "office2"; the stored
  // "office/Name" comes back as "Name".
  q.addBindValue(section + '/');
  db.exec(q);
  QHash<QString, QString> settings;
  while (q.next())
    settings.insert(q.value(0).toString().mid(section.size() + 1), q.value(1).toString());
  CheckQuery(q);
  return settings;
}

void WriteSharedSettings(Db& db, const QString& section,
                         const QList<QPair<QString, QString>>& settings) {
  RunWrite(db, [&](Db& write) {
    for (const auto& [name, text] : settings)
      write.execPrepared(QStringLiteral("UPDATE OR INSERT INTO HOSEIKYU_SETTING"
                                        " (SETTING_NAME, SETTING_TEXT) VALUES (?, ?)"
                                        " MATCHING (SETTING_NAME)"),
                         {section + '/' + name, text});
  });
}
