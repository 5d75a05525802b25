// The document layer: pages written to a PDF file and to the print preview,
// read back with poppler's tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

#include "platform/print_preview.h"
#include "document/document.h"
#include "pdf_reader.h"
#include "scripted_platform.h"

using namespace document;

namespace {

// A document of `count` pages, each with a title, a ruled box and a small
// table of amounts.
DrawDocument NumberedPages(int count) {
  // `count` is captured by value because the returned function runs after this call has ended,
  // inside WritePdf or PrintWithPreview.
  return [count](Pages& pages) {
    for (int i = 1; i <= count; ++i) {
      // The first page is there from the start, so a new one is begun from the second on: a count
      // of 3 calls newPage() twice and gives three pages.
      if (i > 1) pages.newPage();
      Page& page = pages.page();
      page.text({0, 0, page.width(), 12}, QString("請求書 第%1頁").arg(i),
                {.points = 18, .align = Qt::AlignCenter});
      page.box({0, 20, page.width(), 30});
      page.text({2, 22, 100, 8}, QString("山田 太郎%1 様").arg(i), {.face = Face::Mincho});
      Table table{.columns = {{"品目", 120}, {"金額", 60, Qt::AlignRight}}};
      // The amount differs from page to page (1000円, 2000円, 3000円), so a page that is repeated or
      // out of order shows up in the text read back.
      table.rows.append(QStringList{"介護保険 利用者負担額", QString("%1円").arg(i * 1000)});
      table.rows.append(QStringList{"合計", "99,999,999円"});
      table.totalRows = {1};
      // The table starts at 60, clear of the ruled box, which runs from 20 to 50.
      pages.flowTable(table, 60);
    }
    // True means the drawing was finished. False would make the outcome Cancelled and leave the
    // target as it was.
    return true;
  };
}

// Hidden and system entries are listed as well, so that a temporary file left under a dot name
// cannot escape the checks on a folder's contents.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A file that cannot be opened gives a null string, which differs from the text a test expects, so
// a missing file fails the comparison.
QString ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(Document, PdfPagesCarryTheirJapaneseTextAndAmountsInAnEmbeddedFont) {
  QTemporaryDir dir;
  const QString target = dir.filePath("out.pdf");
  const Outcome outcome = WritePdf(target, "テスト", NumberedPages(3));
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  EXPECT_EQ(outcome.pages, 3);

  const QStringList pages = pdf_reader::PageTexts(target);
  // The count must stop the test when it is wrong, since the loop below indexes the list by page
  // number.
  ASSERT_EQ(pages.size(), 3);
  for (int i = 1; i <= 3; ++i) {
    const QString& text = pages[i - 1];
    EXPECT_TRUE(text.contains(QString("請求書 第%1頁").arg(i))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("山田 太郎%1 様").arg(i))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("%1円").arg(i * 1000))) << text.toStdString();
    EXPECT_TRUE(text.contains("99,999,999円")) << text.toStdString();
  }
  // The program's own print fonts, embedded.
  for (const char* font : {"HoseikyuGothic", "HoseikyuMincho"})
    EXPECT_TRUE(pdf_reader::EmbeddedFont(target, font)) << pdf_reader::Fonts(target).toStdString();
  // The finished file is alone in the folder, so nothing used while writing it stays behind.
  EXPECT_EQ(FilesIn(dir.path()), QStringList{"out.pdf"});
}

// The fonts draw many ideographs with the glyph of a radical (山 and ⼭,
// 月 and ⽉): the text layer must still say the ideograph, in both faces, so
// that a name copied or searched in the PDF is the name.
TEST(Document, IdeographsThatShareARadicalsGlyphReadBackAsThemselves) {
  const QStringList lines = {"山田 太郎 令和8年12月17日 発行日 利用者",
                             "一人入八力十口土大女子小山川工日月木水火田目石金長門雨青高言手心"};
  QTemporaryDir dir;
  const QString target = dir.filePath("names.pdf");
  const Outcome outcome = WritePdf(target, "names", [&](Pages& pages) {
    Page& page = pages.page();
    double y = 0;
    for (Face face : {Face::Gothic, Face::Mincho})
      for (const QString& line : lines) {
        // Boxes 8 high are set 10 apart, at 0, 10, 20 and 30 for the two lines in two faces, so
        // that the reader finds four separate lines.
        page.text({0, y, page.width(), 8}, line, {.face = face});
        y += 10;
      }
    return true;
  });
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();

  const QString text = pdf_reader::RawText(target);
  // Checked apart from the comparison below so that a failure names the radicals that were found,
  // which look the same as the ideographs on screen.
  EXPECT_EQ(pdf_reader::RadicalsIn(text), QStringList()) << text.toStdString();
  QStringList read;
  // The reader's text ends lines with a newline and pages with a form feed. Splitting at both and
  // dropping blank pieces leaves just the drawn lines.
  for (const QString& line : text.split(QRegularExpression("[\\n\\f]")))
    if (!line.trimmed().isEmpty()) read << line.trimmed();
  // The lines come back twice, first from the Gothic pass and then from the Mincho pass.
  EXPECT_EQ(read, lines + lines);
}

TEST(Document, ALongTableGoesOnToNewPagesWithItsHeaderRepeated) {
  QTemporaryDir dir;
  const QString target = dir.filePath("long.pdf");
  Table table{.columns = {{"番号", 40}, {"金額", 60, Qt::AlignRight}}};
  for (int i = 1; i <= 100; ++i)
    table.rows.append(QStringList{QString("行%1").arg(i), QString("%1円").arg(i)});
  double lastY = 0;
  const Outcome outcome = WritePdf(target, "表", [&](Pages& pages) {
    // Set before the table flows, because the pages it breaks onto are begun inside flowTable().
    // The returned 10.0 is where the content resumes, below the heading of height 6.
    pages.setPageStart([](Page& page, int number) {
      page.text({0, 0, page.width(), 6}, QString("続き %1").arg(number));
      return 10.0;
    });
    pages.page().text({0, 0, 100, 6}, "一覧");
    lastY = pages.flowTable(table, 200);  // only a few rows fit on the first page
    return true;
  });
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  const QStringList pages = pdf_reader::PageTexts(target);
  ASSERT_EQ(pages.size(), outcome.pages);
  // Three pages or more give at least one in the middle, where the table both continues from the
  // page before and goes on to the next.
  ASSERT_GE(pages.size(), 3);
  // The position returned belongs to the last page: below 10.0, where that page's content began,
  // and so usable for whatever is drawn next.
  EXPECT_GT(lastY, 10.0);
  // Every row once, in order, and the header on every page.
  int next = 1;
  for (int p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pages[p].contains("番号")) << p;
    if (p > 0) EXPECT_TRUE(pages[p].contains(QString("続き %1").arg(p + 1)));
    for (const QString& line : pages[p].split('\n')) {
      const QStringList words = line.split(' ', Qt::SkipEmptyParts);
      // A table row reads as two words, the first starting with 行. The title 一覧, the heading 続き 2
      // and the column header 番号 金額 do not match and are passed over.
      if (words.size() == 2 && words[0].startsWith("行")) {
        EXPECT_EQ(words[0], QString("行%1").arg(next));
        EXPECT_EQ(words[1], QString("%1円").arg(next));
        // The counter runs on across pages. If row 40 ended one page and opened the next as well,
        // the second would be compared with 行41 and fail, and a lost row fails in the same way.
        ++next;
      }
    }
  }
  // Without this the loop would also pass on pages in which no row was recognised.
  EXPECT_EQ(next, 101);
}

TEST(Document, CancelOrFailureLeavesTheEarlierFileAndNoTemporaryFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath("month.pdf");
  {
    // The inner block closes the file, and so flushes its text to disk, before WritePdf is given
    // the same path.
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier file");
  }
  struct Case {
    const char* name;
    DrawDocument draw;
    Outcome::Status status;
  };
  const Case cases[] = {
      {"cancelled after two pages",
       [](Pages& pages) {
         pages.page().text({0, 0, 50, 10}, "一");
         pages.newPage();
         pages.page().text({0, 0, 50, 10}, "二");
         // Returned after two pages have been drawn, so the cancel comes when there is already
         // output to throw away.
         return false;
       },
       Outcome::Cancelled},
      {"cancelled before any drawing", [](Pages&) { return false; }, Outcome::Cancelled},
  };
  for (const Case& c : cases) {
    // Both cases use the same target, so the earlier file has to survive one after the other.
    const Outcome outcome = WritePdf(target, "x", c.draw);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(ReadAll(target), "earlier file") << c.name;
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"month.pdf"}) << c.name;
  }
  // Drawing that throws (a lost connection, say) leaves things as they were
  // and lets the error through to its caller.
  EXPECT_THROW(WritePdf(target, "x",
                        [](Pages& pages) -> bool {
                          // A page is drawn first so that the error arrives in the middle of the
                          // document. The lambda states its bool result because it has no return
                          // statement to deduce it from.
                          pages.page().text({0, 0, 50, 10}, "一");
                          throw std::runtime_error("connection lost");
                        }),
               std::runtime_error);
  EXPECT_EQ(ReadAll(target), "earlier file");
  EXPECT_EQ(FilesIn(dir.path()), QStringList{"month.pdf"});

  // Finished: the new document replaces the earlier file.
  ASSERT_TRUE(WritePdf(target, "x", NumberedPages(1)).ok());
  // The earlier content was plain text, so a page count of 1 can come only from the new PDF.
  EXPECT_EQ(pdf_reader::PageTexts(target).size(), 1);
  EXPECT_EQ(FilesIn(dir.path()), QStringList{"month.pdf"});
}

TEST(Document, AFolderThatCannotTakeTheFileIsReportedAndNothingIsWritten) {
  QTemporaryDir dir;
  const QString locked = dir.filePath("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Root may write whatever the permission bits say. The folder is asked after its permissions
  // were changed, and the case that needs a refusal is left out when it still reports itself
  // writable.
  const bool runningAsRoot = QFileInfo(locked).isWritable();
  ASSERT_TRUE(QDir().mkdir(dir.filePath("taken.pdf")));
  struct Case {
    QString target;
    const char* reason;
  };
  QList<Case> cases = {{dir.filePath("missing/out.pdf"), "保存先のフォルダがありません"},
                       {dir.filePath("taken.pdf"), "同じ名前のフォルダがあります"}};
  if (!runningAsRoot) cases.append({locked + "/out.pdf", "書き込む権限がありません"});
  for (const Case& c : cases) {
    const Outcome outcome = WritePdf(c.target, "x", NumberedPages(1));
    EXPECT_EQ(outcome.status, Outcome::Failed) << c.target.toStdString();
    EXPECT_TRUE(outcome.message.contains(c.reason)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QDir::toNativeSeparators(c.target)));
  }
  // A missing folder is reported and is not created on the way.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
  // The folder kept its read and execute permissions, so its contents can still be listed here.
  EXPECT_TRUE(FilesIn(locked).isEmpty());
  // Deleting entries from a folder needs write permission on it, so that is given back before
  // QTemporaryDir removes the tree.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
}

TEST(Document, APictureIsDrawnInsideItsBox) {
  QTemporaryDir dir;
  const QString target = dir.filePath("picture.pdf");
  QRectF seen;
  const Outcome outcome = WritePdf(target, "図", [&](Pages& pages) {
    // 100 mm square at (40, 50) inside the margins; the drawing fills its
    // box red and tries to paint the whole page blue outside it.
    pages.page().picture({40, 50, 100, 100}, [&](QPainter& painter, const QRectF& box) {
      // Kept for the check after the write, which shows that the callback ran and was handed a box
      // with an area.
      seen = box;
      painter.fillRect(QRectF(0, 0, 100000, 100000), Qt::blue);  // clipped away
      painter.fillRect(box, Qt::red);
    });
    return true;
  });
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  EXPECT_FALSE(seen.isEmpty());
  const QImage image = pdf_reader::PageImage(target, 1, 25.4);  // one pixel a millimetre
  ASSERT_FALSE(image.isNull());
  EXPECT_NEAR(image.width(), 210, 1);
  // Margins of 15 mm: the box starts at (55, 65) on the sheet.
  EXPECT_EQ(image.pixelColor(57, 67), QColor(Qt::red));
  // The box ends at (155, 165), that is 55 + 100 and 65 + 100, so this point lies 5 mm inside its
  // far corner. The probes keep a few pixels away from the edges, where colours may blend.
  EXPECT_EQ(image.pixelColor(150, 160), QColor(Qt::red));
  // White here and at the point past the far corner shows that the blue fill was clipped; without
  // clipping both would be blue.
  EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(160, 170), QColor(Qt::white));
}

TEST(Document, ThePrintPreviewDrawsTheSamePages) {
  ScriptedPlatform scripted;
  QTemporaryDir dir;
  // The scripted preview writes its pages to this path, so it is set before the first preview is
  // opened.
  scripted.previewPdf = dir.filePath("preview.pdf");

  scripted.printAnswer = true;
  Outcome outcome = PrintWithPreview(nullptr, "印刷", NumberedPages(2));
  EXPECT_EQ(outcome.status, Outcome::Done);
  EXPECT_EQ(outcome.pages, 2);
  const QStringList pages = pdf_reader::PageTexts(scripted.previewPdf);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[1].contains("請求書 第2頁"));

  // The drawing still returns true, so the Cancelled outcome comes from the answer given in the
  // preview.
  scripted.printAnswer = false;
  outcome = PrintWithPreview(nullptr, "印刷", NumberedPages(2));
  EXPECT_EQ(outcome.status, Outcome::Cancelled);
  // Both calls opened a preview: the second was cancelled from it, not before it was shown.
  EXPECT_EQ(scripted.previewsShown, 2);
}
