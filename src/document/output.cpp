#include "document/document.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "platform/platform.h"

namespace document {

namespace {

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
  const bool finished = draw(pages);
  painter.end();
  if (!finished) return {Outcome::Cancelled, QString(), 0};
  return {Outcome::Done, QString(), pages.pageNumber()};
}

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

}  // namespace

QString FontFamily(Face face) {
  return face == Face::Mincho ? QStringLiteral("IPAexMincho") : QStringLiteral("IPAexGothic");
}

QString MissingFontMessage() {
  QStringList missing;
  for (Face face : {Face::Gothic, Face::Mincho})
    if (!QFontDatabase::hasFamily(FontFamily(face))) missing << FontFamily(face);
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

Outcome PrintWithPreview(QWidget* parent, const QString& title, const DrawDocument& draw) {
  if (const QString fonts = MissingFontMessage(); !fonts.isEmpty())
    return {Outcome::Failed, fonts, 0};
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(A4Layout());
  printer.setDocName(title);
  Outcome last{Outcome::Cancelled, QString(), 0};
  const bool printed = platform().printPreview(parent, printer, [&](QPrinter* target) {
    last = DrawAll(*target, draw);
  });
  if (last.status == Outcome::Failed) return last;
  if (!printed) return {Outcome::Cancelled, QString(), last.pages};
  return {Outcome::Done, QString(), last.pages};
}

}  // namespace document
