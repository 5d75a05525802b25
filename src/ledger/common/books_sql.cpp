/*
 * Builds SQL text from resource files, replacing each ${...} with a caller's value or,
 * recursively, with the text of another file. A caller's value goes in as it stands and is not
 * searched for further references, while included files are expanded with the same values.
 */
#include "ledger/common/books_sql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace {

QString sqlFileText(const QString& path) {
  QFile file(":/ledger/" + path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::logic_error("missing SQL resource " + path.toStdString());
  QStringList kept;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    // A comment after code on the same line is kept, and a ${...} inside it is filled too.
    if (!line.trimmed().startsWith("--")) kept << line;
  }
  return kept.join('\n');
}

QString filled(const QString& path, const QHash<QString, QString>& values, int depth) {
  // The first file has depth 0; an include at depth 9 throws, which ends a cycle.
  if (depth > 8) throw std::logic_error("SQL resources include each other: " + path.toStdString());
  static const QRegularExpression reference(R"(\$\{([\w/]+)\})");
  const QString text = sqlFileText(path);
  const QString folder = QFileInfo(path).path();
  QString result;
  qsizetype done = 0;
  for (const QRegularExpressionMatch& match : reference.globalMatch(text)) {
    const QString name = match.captured(1);
    result += text.mid(done, match.capturedStart() - done);
    // A name with a folder is below the books' resources, one without is
    // beside the file that names it.
    const QString file = (name.contains('/') ? name : folder + "/" + name) + ".sql";
    result += values.contains(name) ? values.value(name) : filled(file, values, depth + 1);
    done = match.capturedEnd();
  }
  return result + text.mid(done);
}

}  // namespace

QString BooksSql(const QString& path, const QHash<QString, QString>& values) {
  return filled(path, values, 0);
}
