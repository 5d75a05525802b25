#include "db/character_set.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "db/database.h"

namespace {

// The database's default character set, as the catalogue names it; empty
// when it is none that could refuse a character.
QString defaultCharacterSet(Db& db) {
  QSqlQuery q = db.query("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
  QString name;
  if (q.next()) name = q.value(0).toString().trimmed().toUpper();
  CheckQuery(q);
  // The name goes into a statement's text: only a plain identifier will do.
  static const QRegularExpression identifier("^[A-Z][A-Z0-9_]*$");
  if (!identifier.match(name).hasMatch()) return {};
  if (name == "NONE" || name == "UTF8" || name == "UNICODE_FSS" || name == "OCTETS") return {};
  return name;
}

// Each distinct character outside ASCII, a surrogate pair counted as one.
QStringList distinctNonAsciiCharacters(const QStringList& texts) {
  QStringList characters;
  QSet<uint> seen;
  for (const QString& text : texts) {
    for (const uint codePoint : text.toUcs4()) {
      if (codePoint < 0x80 || seen.contains(codePoint)) continue;
      seen.insert(codePoint);
      const char32_t character = codePoint;
      characters << QString::fromUcs4(&character, 1);
    }
  }
  return characters;
}

}  // namespace

bool IsUnstorableCharacterError(const DbError& error) {
  return error.description().contains("transliterate", Qt::CaseInsensitive);
}

QStringList UnstorableCharacters(Db& db, const QStringList& texts) {
  const QString characterSet = defaultCharacterSet(db);
  if (characterSet.isEmpty()) return {};
  QSqlQuery probe(db.connection());
  if (!probe.prepare("SELECT CAST(CAST(? AS VARCHAR(2) CHARACTER SET UTF8) AS VARCHAR(2)"
                     " CHARACTER SET " + characterSet + ") FROM RDB$DATABASE"))
    CheckQuery(probe);
  QStringList refused;
  for (const QString& character : distinctNonAsciiCharacters(texts)) {
    probe.bindValue(0, character);
    // The server converts the value when the row is fetched.
    const bool converted = probe.exec() && probe.next();
    if (!converted) {
      if (!probe.lastError().databaseText().contains("transliterate", Qt::CaseInsensitive))
        CheckQuery(probe);
      refused << character;
    }
    probe.finish();
  }
  return refused;
}
