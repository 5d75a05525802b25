#pragma once
// The PSQL blocks of the books, kept as .sql files compiled into the program
// (src/CMakeLists.txt) rather than assembled from C++ strings.
//
// A file names the text of another file of its folder as ${name} (name.sql
// without its ending; ${folder/name} for a file of another folder of the
// books), and a value the caller gives as ${key}; a caller's value wins over
// a file of the same name.  Included files see the caller's values too.  Lines that are only a comment
// (starting with --) are left out, so that a comment may hold what Qt would
// take for a placeholder or a quote.  The blocks write their variables
// ": NAME", which Firebird reads as :NAME and Qt leaves alone.

#include <QHash>
#include <QString>

// The text of `path` below the books' resources, such as
// "balances/month_balance_row.sql", with its ${...} filled in.  A file that
// is missing, or a ${...} that names nothing, is a fault of the build and
// throws std::logic_error.
QString BooksSql(const QString& path, const QHash<QString, QString>& values = {});
