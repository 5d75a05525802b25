#pragma once
// Settings the whole office shares, kept in the database so that every
// workstation reads the same: named texts, grouped by a section name
// ("office/Name").  The table comes from the schema step at start-up.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class Db;

// The section's stored settings by their name without the section.  A
// setting never stored is absent.  Throws DbError.
QHash<QString, QString> ReadSharedSettings(Db& db, const QString& section);

// Stores the settings of one section in one transaction, each replacing its
// earlier text.  Throws DbError; then nothing is stored.
void WriteSharedSettings(Db& db, const QString& section,
                         const QList<QPair<QString, QString>>& settings);
