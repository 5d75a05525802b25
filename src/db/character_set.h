#pragma once
// Text that the database's character set cannot hold.  A database made with
// a legacy Japanese character set (SJIS_0208) refuses characters such as ①
// or 髙 with "Cannot transliterate character between character sets"; the
// user is told which characters those are.

#include <QString>
#include <QStringList>

class Db;
class DbError;

// True when the server refused a text for a character its column cannot hold.
bool IsUnstorableCharacterError(const DbError& error);

// The characters of `texts` that the database's default character set cannot
// hold, each once, in the order they first appear.  Asks the server, one
// short statement per distinct non-ASCII character.  Throws DbError.
QStringList UnstorableCharacters(Db& db, const QStringList& texts);
