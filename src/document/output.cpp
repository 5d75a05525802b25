#include "document/document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <array>

#include "core/errors.h"
#include "db/settings.h"

namespace document {

// Ordinary office printers leave 4 to 6 mm unprinted at each edge; 15 mm
// keeps every line clear of that and of a punch hole on the left.
QPageLayout A4Layout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

Outcome DrawAll(QPagedPaintDevice& device, const DrawDocument& draw) {
  QPainter painter;
  if (!painter.begin(&device))
    return {Outcome::Failed, QStringLiteral("印刷の準備ができませんでした。"), 0};
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Pages pages(device, painter);
  bool finished = false;
  try {
    finished = draw(pages);
  } catch (const WorkCancelled&) {
    // The user asked the drawing to stop: as if it had returned false.
  }
  painter.end();
  if (!finished) return {Outcome::Cancelled, QString(), 0};
  return {Outcome::Done, QString(), pages.pageNumber()};
}

namespace {

QString CannotWriteMessage(const QString& target, const QString& reason) {
  return QStringLiteral("PDFファイルを保存できませんでした。\n%1\n%2")
      .arg(QDir::toNativeSeparators(target), reason);
}

// Why a file cannot be made in the target's folder, in the user's words.
QString FolderProblem(const QString& target) {
  const QFileInfo folder(QFileInfo(target).absolutePath());
  if (!folder.exists()) return QStringLiteral("保存先のフォルダがありません。");
  if (!folder.isDir()) return QStringLiteral("保存先がフォルダではありません。");
  if (!folder.isWritable()) return QStringLiteral("保存先のフォルダに書き込む権限がありません。");
  if (QFileInfo(target).isDir()) return QStringLiteral("同じ名前のフォルダがあります。");
  return QString();
}

// The fonts the pages are drawn with.  First choice: the program's own print
// fonts in the "fonts" folder beside it, made at build time from the IPAex
// fonts with the CJK radicals (U+2E80 to U+2FDF) left out of their character
// maps.  Qt writes a PDF's text layer from the character map, and where a
// radical and an ideograph share a glyph it writes the radical: 山 would read
// back as ⼭ when the text is copied or searched.  Second choice: the
// installed IPAex fonts under whichever of their names Qt knows them by:
// under a Japanese locale fontconfig puts the Japanese name first, and Qt
// lists the font by that name only.
struct PrintFont {
  const char* fileName;        // in the program's fonts folder
  QStringList installedNames;  // the installed font's family names
  QString displayName;         // how the user knows it, in messages
  QString family;              // what QFont takes; empty when there is none
};

// The family of the application font in `path`; empty when it cannot be
// loaded.
QString LoadFontFile(const QString& path) {
  if (!QFileInfo::exists(path)) return QString();
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return QString();
  return QFontDatabase::applicationFontFamilies(id).value(0);
}

QString FindFamily(const PrintFont& font) {
  // The program folder, and the executable's own when the program folder is
  // set elsewhere.
  const QString fonts = QStringLiteral("fonts");
  QStringList folders{QDir(ProgramFolder()).filePath(fonts),
                      QDir(QCoreApplication::applicationDirPath()).filePath(fonts)};
  folders.removeDuplicates();
  for (const QString& folder : folders)
    if (QString family = LoadFontFile(QDir(folder).filePath(font.fileName)); !family.isEmpty())
      return family;
  const QStringList known = QFontDatabase::families();
  for (const QString& name : font.installedNames)
    if (known.contains(name, Qt::CaseInsensitive)) return name;
  return QString();
}

// Looked for once, at the first print.
const std::array<PrintFont, 2>& PrintFonts() {
  static const std::array<PrintFont, 2> fonts = [] {
    std::array<PrintFont, 2> found{
        PrintFont{"hoseikyu-gothic.ttf",
                  {QStringLiteral("IPAexGothic"), QStringLiteral("IPAexゴシック")},
                  QStringLiteral("IPAexゴシック"), {}},
        PrintFont{"hoseikyu-mincho.ttf",
                  {QStringLiteral("IPAexMincho"), QStringLiteral("IPAex明朝")},
                  QStringLiteral("IPAex明朝"), {}}};
    for (PrintFont& font : found) font.family = FindFamily(font);
    return found;
  }();
  return fonts;
}

}  // namespace

QString FontFamily(Face face) {
  const PrintFont& font = PrintFonts()[face == Face::Mincho ? 1 : 0];
  return font.family.isEmpty() ? font.displayName : font.family;
}

QString MissingFontMessage() {
  QStringList missing;
  for (const PrintFont& font : PrintFonts())
    if (font.family.isEmpty()) missing << font.displayName;
  if (missing.isEmpty()) return QString();
  return QStringLiteral("印刷に使う日本語フォント (%1) が見つかりません。\n"
                        "fonts-ipaexfont パッケージをインストールしてください。")
      .arg(missing.join(QStringLiteral(", ")));
}

Outcome WritePdf(const QString& target, const QString& title, const DrawDocument& draw) {
  if (const QString fonts = MissingFontMessage(); !fonts.isEmpty())
    return {Outcome::Failed, fonts, 0};
  if (const QString problem = FolderProblem(target); !problem.isEmpty())
    return {Outcome::Failed, CannotWriteMessage(target, problem), 0};

  // The pages go into a temporary file beside the target; only commit()
  // renames it over the target, and the file's destructor removes it when
  // drawing stops or throws.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly))
    return {Outcome::Failed, CannotWriteMessage(target, file.errorString()), 0};
  Outcome outcome;
  {
    QPdfWriter writer(&file);
    writer.setPageLayout(A4Layout());
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("hoseikyu"));
    outcome = DrawAll(writer, draw);
  }
  if (outcome.status != Outcome::Done) {
    file.cancelWriting();
    return outcome;
  }
  if (!file.commit()) return {Outcome::Failed, CannotWriteMessage(target, file.errorString()), 0};
  return outcome;
}

}  // namespace document
