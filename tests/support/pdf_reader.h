#pragma once
// Reads a PDF back for a test with poppler's command-line tools: its text
// page by page (pdftotext), its fonts (pdffonts) and a page as an image
// (pdftoppm).

#include <gtest/gtest.h>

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

// The radical blocks (CJK Radicals Supplement and Kangxi Radicals).  A
// document never prints a radical on purpose: one in the text layer means
// the PDF's font maps an ideograph's glyph back to a radical, and a copied
// or searched 山 would read ⼭.
inline bool IsRadical(QChar c) { return c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF; }

// The radicals in `text` as "⼭ U+2F2D" items; empty when there are none.
inline QStringList RadicalsIn(const QString& text) {
  QStringList found;
  for (QChar c : text)
    if (IsRadical(c))
      found << QString("%1 U+%2").arg(c).arg(c.unicode(), 4, 16, QChar('0')).toUpper();
  found.removeDuplicates();
  return found;
}

// The text as the tests compare it: full-width ASCII forms (（, ０, Ａ) and
// the ideographic space folded to their plain forms.  Nothing else changes;
// the radical blocks in particular stay as they are.
inline QString FoldWidths(const QString& text) {
  QString folded = text;
  for (QChar& c : folded) {
    if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
      c = QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
    else if (c.unicode() == 0x3000)
      c = QChar(' ');
  }
  return folded;
}

// The whole text as pdftotext gives it (pages end with a form feed).
inline QString RawText(const QString& pdf) {
  return RunPoppler("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
}

// The text of each page, in reading order with the layout kept and widths
// folded (see above).  A radical in the text fails the running test.
inline QStringList PageTexts(const QString& pdf) {
  const QString text = RawText(pdf);
  const QStringList radicals = RadicalsIn(text);
  EXPECT_TRUE(radicals.isEmpty()) << pdf.toStdString() << " reads back with radicals instead of "
                                  << "ideographs: " << radicals.join(", ").toStdString();
  QStringList pages = FoldWidths(text).split(QChar('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// pdffonts' table: a line per font with its name, type and "emb" column.
inline QString Fonts(const QString& pdf) { return RunPoppler("pdffonts", {pdf}); }

// Whether pdffonts lists a font whose name contains `name` as embedded.
inline bool EmbeddedFont(const QString& pdf, const QString& name) {
  for (const QString& line : Fonts(pdf).split('\n')) {
    // Columns: name type encoding emb sub uni object ID; the type may have
    // blanks in it, so "emb" is counted from the end.
    const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
    if (columns.size() >= 6 && columns[0].contains(name) && columns[columns.size() - 5] == "yes")
      return true;
  }
  return false;
}

// Page `page` (from 1) as an image at `dpi`.
inline QImage PageImage(const QString& pdf, int page, double dpi = 50) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("page");
  RunPoppler("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                          QString::number(page), "-singlefile", pdf, prefix});
  return QImage(prefix + ".png");
}

}  // namespace pdf_reader
