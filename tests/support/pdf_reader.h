#pragma once
// Reads a PDF back for a test with poppler's command-line tools: its text
// page by page (pdftotext), its fonts (pdffonts) and a page as an image
// (pdftoppm).

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pdf_reader {

inline QString RunPoppler(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, in reading order with the layout kept.  Qt writes
// the text layer of a CJK font that maps a Kangxi radical and the ideograph
// to one glyph with the radical (⼭ for 山); compatibility folding (NFKC)
// gives the ideographs back.
inline QStringList PageTexts(const QString& pdf) {
  QStringList pages = RunPoppler("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"})
                          .normalized(QString::NormalizationForm_KC)
                          .split(QChar('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// pdffonts' table: a line per font with its name, type and "emb" column.
inline QString Fonts(const QString& pdf) { return RunPoppler("pdffonts", {pdf}); }

// Page `page` (from 1) as an image at `dpi`.
inline QImage PageImage(const QString& pdf, int page, double dpi = 50) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("page");
  RunPoppler("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                          QString::number(page), "-singlefile", pdf, prefix});
  return QImage(prefix + ".png");
}

}  // namespace pdf_reader
