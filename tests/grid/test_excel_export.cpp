// Saving a list as an .xls file: the file read back by an independent reader
// (xlrd), and the save command with its dialog and messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "app_info.h"
#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "grid/xls_writer.h"
#include "grid_columns.h"
#include "platform/save_file_dialog.h"
#include "scripted_platform.h"

using namespace grid_test;

namespace {

// The sheets of an .xls file as tests/grid/read_xls.py reports them.
QJsonObject ReadXls(const QString& path) {
  // Runs the reader as a separate process, waits up to two minutes and parses what it prints. If
  // the script fails, the exit code is reported with its error output, and text that is not JSON
  // gives an empty object, which the callers' comparisons then reject.
  QProcess reader;
  reader.start("/usr/bin/python3", {HOSEIKYU_SOURCE_DIR "/tests/grid/read_xls.py", path});
  reader.waitForFinished(120000);
  const QByteArray output = reader.readAllStandardOutput();
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(output).object();
}

// A cell is reported as its kind, its value and its number format. "@" is the text format, which
// keeps 0001 from turning into the number 1.
QJsonArray Text(const QString& text) { return {"text", text, "@"}; }
QJsonArray Amount(double value) { return {"number", value, "#,##0"}; }
QJsonArray Empty() { return {"empty", QJsonValue(), ""}; }

const QString kSaved = " というファイル名で保存しました。";

class ExcelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    grid.setColumns(BalanceColumns());
    grid.setMaxRows(3);
    // Seven values for eight columns: the last, 差引残高, is computed by the grid as 前月残高 + 請求額 - 入金額.
    // That gives -1500 + 5000 - 0 = 3500 here and 0 + 0 - 1234567 = -1234567 in the second row.
    const QVariantList first = {"1", "0001", "山田　太郎", "1", -1500, 5000, QVariant()};
    // 𠮷 takes two UTF-16 units, so the name also tests characters outside the basic plane.
    const QVariantList second = {"2", "012", "𠮷野　ゆき", "0", 0, QVariant(), 1234567};
    for (int c = 0; c < first.size(); ++c) {
      grid.setCellValue(c + 1, 1, first[c]);
      grid.setCellValue(c + 1, 2, second[c]);
    }
    // setRowHidden() acts on the current row, so the row is chosen first. Row 3 is left blank on
    // purpose.
    grid.setRow(2);
    grid.setRowHidden(true);
  }
  QString file(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  ListGrid grid;
};

TEST_F(ExcelExportTest, FileHoldsEveryRowAndColumnAsTheGridShowsThem) {
  QString error;
  ASSERT_TRUE(grid.exportToExcel(file("list.xls"), "", &error)) << error.toStdString();

  const QJsonObject book = ReadXls(file("list.xls"));
  const QJsonArray sheets = book["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 1);
  const QJsonObject sheet = sheets[0].toObject();
  // The header titles come first, then the grid's rows, hidden ones included. The blank third row
  // still ends in 0, because its balance is computed from empty amounts.
  const QJsonArray expected = {
      QJsonArray{Text("PAT_ID"), Text("利用者コード"), Text("利用者氏名"), Text("選択"),
                 Text("前月残高"), Text("請求額"), Text("入金額"), Text("差引残高")},
      QJsonArray{Text("1"), Text("0001"), Text("山田　太郎"), Text("1"), Amount(-1500),
                 Amount(5000), Empty(), Amount(3500)},
      QJsonArray{Text("2"), Text("012"), Text("𠮷野　ゆき"), Text("0"), Amount(0), Empty(),
                 Amount(1234567), Amount(-1234567)},
      QJsonArray{Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Amount(0)},
  };
  EXPECT_EQ(sheet["cells"].toArray(), expected)
      << QJsonDocument(sheet["cells"].toArray()).toJson().toStdString();
  // The sheet counts from 0 and its row 0 holds the titles, so grid row 2 is sheet row 2, while
  // the hidden key in grid column 1 is sheet column 0.
  EXPECT_EQ(sheet["hidden_rows"].toArray(), QJsonArray({2}));
  EXPECT_EQ(sheet["hidden_cols"].toArray(), QJsonArray({0}));
  // An .xls width is counted in 1/256 of a character. With an average character 8 pixels wide, one
  // pixel would be 32 units, which is also the rounding allowed here.
  const double onePixel = 256.0 / grid.fontMetrics().averageCharWidth();
  EXPECT_NEAR(sheet["widths"].toObject()["1"].toInt(), grid.columnWidth(1) * onePixel, onePixel)
      << "as wide as on screen: 10 characters, widened to its header";
  // The set width of 10 characters is the floor: 10 * 256 = 2560.
  EXPECT_GE(sheet["widths"].toObject()["1"].toInt(), 2560);
  EXPECT_NEAR(sheet["widths"].toObject()["2"].toInt(), 12.58 * 256, onePixel);
}

TEST_F(ExcelExportTest, ManyAndLongStringsSurviveTheContinueRecords) {
  XlsWriter writer;
  QStringList texts;
  // 8,008 one-byte characters leave room for 101 two-byte characters of the
  // next string in the first record, so its cut would fall inside a
  // surrogate pair unless the writer steps back one character.
  texts << QString(8008, 'a');
  // A record holds 8,224 bytes. Less 8 for the table's two counts, 3 + 8,008 for the first string
  // and 3 for the head of this one, 202 remain, or 101 two-byte characters: an odd number, where
  // every 𠮷 needs two.
  QString surrogates;
  for (int i = 0; i < 3000; ++i) surrogates += "𠮷";
  texts << surrogates;
  texts << QString(6000, QChar(0x3042));                    // 12,000 bytes of あ
  // Longer than two whole records, so this string has to be continued more than once.
  texts << QString(20000, 'z');
  // Thousands of short strings make further records end among them as well, wherever their lengths
  // happen to fall.
  for (int i = 0; i < 3500; ++i) texts << QString("利用者%1").arg(i);
  texts << "0001" << "山田";
  for (int r = 0; r < texts.size(); ++r) {
    ASSERT_TRUE(writer.writeText(r, 0, texts[r]));
    // The negated row number beside each text shows that rows and cells stayed together.
    ASSERT_TRUE(writer.writeNumber(r, 1, -r));
  }
  ASSERT_TRUE(writer.save(file("strings.xls")));

  const QJsonArray cells = ReadXls(file("strings.xls"))["sheets"][0]["cells"].toArray();
  ASSERT_EQ(cells.size(), texts.size());
  for (int r = 0; r < texts.size(); ++r) {
    // Index 1 of a cell is its value. The assertion stops at the first wrong row, since one bad
    // cut could shift all the strings after it.
    ASSERT_EQ(cells[r].toArray()[0].toArray()[1].toString(), texts[r]) << "row " << r;
    ASSERT_EQ(cells[r].toArray()[1].toArray()[1].toDouble(), -r) << "row " << r;
  }
}

TEST_F(ExcelExportTest, SmallWorkbookIsStillAFullSizedStream) {
  XlsWriter writer;
  writer.writeText(0, 0, "x");
  // A compound file keeps streams shorter than 4,096 bytes in a separate area of small sectors.
  // The workbook stream must reach that size even for a single cell, so that it is stored as an
  // ordinary stream.
  EXPECT_GE(writer.workbookStream().size(), 4096);
  ASSERT_TRUE(writer.save(file("small.xls")));
  EXPECT_EQ(ReadXls(file("small.xls"))["sheets"][0]["cells"].toArray(),
            QJsonArray({QJsonArray{Text("x")}}));
}

TEST_F(ExcelExportTest, CellWrittenTwiceKeepsItsLastValue) {
  XlsWriter writer;
  writer.writeText(1, 1, "first");
  writer.writeNumber(0, 0, 7);
  // Replaces a text with a number, so the kind of the cell has to change with its value. The
  // writes are also out of row order, and the two cells never written read back as empty.
  writer.writeNumber(1, 1, -5);
  ASSERT_TRUE(writer.save(file("twice.xls")));
  EXPECT_EQ(ReadXls(file("twice.xls"))["sheets"][0]["cells"].toArray(),
            QJsonArray({QJsonArray{Amount(7), Empty()}, QJsonArray{Empty(), Amount(-5)}}));
}

TEST_F(ExcelExportTest, WriterRefusesCellsBeyondTheSheet) {
  XlsWriter writer;
  // Rows and columns count from 0, so the maximum itself is the first index outside the sheet.
  EXPECT_FALSE(writer.writeText(XlsWriter::kMaxRows, 0, "x"));
  EXPECT_FALSE(writer.writeNumber(0, XlsWriter::kMaxCols, 1));
  // The position is valid here; the value is what gets refused.
  EXPECT_FALSE(writer.writeNumber(0, 0, std::numeric_limits<double>::infinity()));
}

TEST_F(ExcelExportTest, CancelWritesAndShowsNothing) {
  ScriptedPlatform platform;
  SaveFileDialog dialog;
  // No value stands for a cancelled dialog. An empty name is a different answer, after which the
  // dialog is shown again.
  platform.saveAnswers = {std::nullopt};
  ExportListToExcel(grid, dialog);
  EXPECT_TRUE(platform.messages.isEmpty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  ASSERT_EQ(platform.saveFilters.size(), 1);
  EXPECT_EQ(platform.saveFilters[0], "Excelファイル (*.xls)|*.xls|すべてのファイル (*.*)|*.*");
}

TEST_F(ExcelExportTest, NameWithoutExtensionIsSavedAsXlsAndTheNextExportStartsThere) {
  ScriptedPlatform platform;
  SaveFileDialog dialog;
  // The same dialog serves both exports and remembers the first path. That name gets its .xls
  // before it is remembered, so the second dialog opens at the completed path.
  platform.saveAnswers = {file("残高一覧"), file("second.xls")};
  ExportListToExcel(grid, dialog);
  ExportListToExcel(grid, dialog);

  const QString first = file("残高一覧.xls");
  EXPECT_TRUE(QFileInfo(first).isFile());
  EXPECT_TRUE(QFileInfo(file("second.xls")).isFile());
  ASSERT_EQ(platform.messages.size(), 2);
  EXPECT_EQ(platform.messages[0].text, first + kSaved);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(platform.messages[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(platform.messages[0].caption, QString::fromUtf8(app::kTitle));
  ASSERT_EQ(platform.saveInitialPaths.size(), 2);
  EXPECT_EQ(platform.saveInitialPaths[1], first);
  // Four rows: the titles and the grid's three.
  EXPECT_EQ(ReadXls(first)["sheets"][0]["cells"].toArray().size(), 4);
}

TEST_F(ExcelExportTest, DialogIsShownAgainWhileTheNameIsEmpty) {
  ScriptedPlatform platform;
  SaveFileDialog dialog;
  platform.saveAnswers = {QString(), file("list.xls")};
  EXPECT_EQ(GetExcelFileName(dialog), file("list.xls"));
  // One initial path is recorded for each showing, so two mean that the empty answer led to
  // exactly one more.
  EXPECT_EQ(platform.saveInitialPaths.size(), 2);
}

TEST_F(ExcelExportTest, FailedExportNamesTheFileAndTheReason) {
  // A plain file stands where the first target needs a folder; the second target's folder does not
  // exist at all.
  QFile plainFile(file("not_a_folder"));
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  plainFile.close();
  for (const QString& target : {file("not_a_folder/list.xls"), file("missing/list.xls")}) {
    // A new platform for each target starts with no messages, so the count of 1 belongs to this
    // export alone.
    ScriptedPlatform platform;
    SaveFileDialog dialog;
    platform.saveAnswers = {target};
    ExportListToExcel(grid, dialog);
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(platform.messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(platform.messages[0].text.contains(target)) << platform.messages[0].text.toStdString();
    EXPECT_FALSE(platform.messages[0].text.contains(kSaved));
    EXPECT_FALSE(QFileInfo::exists(target));
  }
  QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
  EXPECT_EQ(left, QStringList({"not_a_folder"})) << "no temporary file is left behind";
}

TEST_F(ExcelExportTest, LogFileGetsALinePerExport) {
  QString error;
  // The log lies in a folder that exists while the target's does not, so the failed export can
  // still be logged.
  EXPECT_FALSE(grid.exportToExcel(file("missing/list.xls"), file("export.log"), &error));
  EXPECT_FALSE(error.isEmpty());
  QFile log(file("export.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(file("missing/list.xls")));
}

}  // namespace
