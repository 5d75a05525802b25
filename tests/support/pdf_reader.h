#pragma once
// Reads a PDF back for a test with poppler's command-line tools: its text
// page by page (pdftotext), its fonts (pdffonts) and a page as an image
// (pdftoppm).

#include <QFont>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRawFont>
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

// Qt writes the text layer of a font that draws a radical (U+2E80 to
// U+2FDF) and an ideograph with one glyph as the radical: ⼭ for 山, ⻘ for
// 青.  The ideograph of each such radical, found through the fonts' own
// character maps.
inline QString FoldRadicals(const QString& text) {
  static const QHash<char16_t, char16_t> ideographOf = [] {
    QHash<char16_t, char16_t> map;
    for (const char* family : {"IPAexGothic", "IPAexMincho"}) {
      const QRawFont font = QRawFont::fromFont(QFont(family));
      QHash<quint32, char16_t> radicalOfGlyph;
      for (char16_t radical = 0x2E80; radical <= 0x2FDF; ++radical) {
        const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(radical)));
        if (!glyphs.isEmpty() && glyphs[0] != 0) radicalOfGlyph.insert(glyphs[0], radical);
      }
      for (char16_t ideograph = 0x4E00; ideograph <= 0x9FFF; ++ideograph) {
        const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(ideograph)));
        if (glyphs.isEmpty() || !radicalOfGlyph.contains(glyphs[0])) continue;
        map.insert(radicalOfGlyph.value(glyphs[0]), ideograph);
      }
    }
    return map;
  }();
  QString folded = text;
  for (QChar& c : folded)
    if (const auto it = ideographOf.constFind(c.unicode()); it != ideographOf.cend()) c = QChar(*it);
  return folded;
}

// The text of each page, in reading order with the layout kept, radicals
// folded (see above) and full-width forms and the ideographic space folded
// to their plain forms (NFKC).
inline QStringList PageTexts(const QString& pdf) {
  QStringList pages = FoldRadicals(RunPoppler("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}))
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
