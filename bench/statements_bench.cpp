// The month's statements for 5,000 patients written as one PDF through the
// document layer, against a bare QPdfWriter loop that draws the same strings
// with the same fonts at the statement's places (no layout, no fitting, no
// tables), and the peak memory of the whole run.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "core/claim_type.h"
#include "bench_support.h"
#include "core/system.h"
#include "db/database.h"
#include "document/document.h"
#include "core/billing_month.h"
#include "scratch_database.h"
#include "document/statements_document.h"
#include "ledger/statements/statement_run.h"

namespace {

// One page is written per patient, so this also sets the page count and scales both timings; the
// fill puts it in for %1.
constexpr int kPatients = 5000;
// The fill uses this as the billing month, but the previous month (2026-10-01), the payment day
// (2026-11-27) and the issue date in main are written out separately. Move them together, or the
// carried balance no longer belongs to the month before.
const QDate kMonth(2026, 11, 1);

// Every patient: last month's balance, two imported rows and a payment.
void FillDatabase(const ScratchDatabase& scratch) {
  // SET TERM makes ^ the end mark so that the semicolons inside the block do not cut it apart. The
  // amounts must agree across the tables: patient 1 carries 15,001, is billed 12,001 + 3,500 =
  // 15,501 and pays 15,001, which leaves 15,501 in the month's ZANDAKA row. SEIKYU takes the ids
  // 2i and 2i + 1, so no two patients share one. MOD(i, 5) picks the family name and its kana from
  // the same position: patient 1 gets 田中 and たなか.
  scratch.runSql(QString(R"(
INSERT INTO PROVIDER VALUES ('P1', 'ひまわり訪問介護ステーション');
INSERT INTO PROVIDER VALUES ('P2', 'さくらデイサービスセンター');
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'),
      SUBSTRING('山田田中鈴木佐藤高橋' FROM MOD(:i, 5) * 2 + 1 FOR 2), '太郎' || :i,
      SUBSTRING('やまだたなかすずきさとうたかはし' FROM MOD(:i, 5) * 3 + 1 FOR 3),
      'たろう' || :i, DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    INSERT INTO ZANDAKA VALUES (DATE '2026-10-01', :i, 0, 15000 + :i, 0, 15000 + :i);
    INSERT INTO SEIKYU VALUES (2 * :i, :i, DATE '%2', DATE '2026-10-01', %3, 'P1', 12000 + :i, '');
    INSERT INTO SEIKYU VALUES (2 * :i + 1, :i, DATE '%2', DATE '2026-10-01', %4, 'P2', 3500, '');
    INSERT INTO NYUKIN VALUES (:i, :i, DATE '%2', DATE '2026-11-27', NULL, 15000 + :i, '');
    INSERT INTO ZANDAKA VALUES (DATE '%2', :i, 15000 + :i, 15500 + :i, 15000 + :i, 15500 + :i);
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kPatients)
                     .arg(kMonth.toString("yyyy-MM-dd"))
                     .arg(kClaimTypeCare)
                     .arg(kClaimTypeSelfPay));
}

// The line break in the address matters: the bare page draws the two halves as separate strings
// that it spells out itself, so a change here has to be repeated there.
OfficeInfo Office() {
  return {.name = "ほのか介護サービス株式会社",
          .postalCode = "123-4567",
          .address = "東京都千代田区一番町1-2-3\nほのかビル2階",
          .telephone = "03-1234-5678",
          .registrationNumber = "T1234567890123",
          .bankAccounts = "ほのか銀行 本店 普通 1234567 ホノカカイゴサービス",
          .footNote = "ご不明な点は事務所までお問い合わせください。"};
}

// The bare loop: the strings of each statement drawn one by one with
// QPainter::drawText at the places the statement puts them, and the lines of
// its tables; nothing measured, nothing shrunk.
void DrawBarePage(QPainter& painter, const Statement& s, const OfficeInfo& office, double mm) {
  // Both fonts stay non-const because the text helper below sets the size on them in place.
  QFont gothic(document::FontFamily(document::Face::Gothic));
  QFont mincho(document::FontFamily(document::Face::Mincho));
  // Positions and sizes come in millimetres from the corner of the printable area and are
  // multiplied by mm, the device pixels in a millimetre. At 600 dpi that is about 23.6, so x = 108
  // lands near pixel 2551. Only the font size is in points.
  auto text = [&](QFont& font, double points, double x, double y, double w, double h,
                  const QString& string, int align = Qt::AlignLeft | Qt::AlignVCenter) {
    // The size stays on the shared font after the call, which is why every call passes its own and
    // none relies on the one before.
    font.setPointSizeF(points);
    painter.setFont(font);
    painter.drawText(QRectF(x * mm, y * mm, w * mm, h * mm), align, string);
  };
  auto line = [&](double x1, double y1, double x2, double y2) {
    painter.drawLine(QPointF(x1 * mm, y1 * mm), QPointF(x2 * mm, y2 * mm));
  };
  const int right = Qt::AlignRight | Qt::AlignVCenter;
  const QString name = s.familyName + "　" + s.firstName + " 様";
  const QString era = PrintedEraText(s.month, EraTextPart::Month);
  text(mincho, 20, 0, 0, 180, 11, "請求書兼領収書", Qt::AlignCenter);
  text(gothic, 9.5, 110, 13, 70, 5, "発行日  令和8年12月5日", right);
  text(mincho, 15, 0, 20, 98, 8, name);
  line(0, 29, 98, 29);
  text(gothic, 8.5, 0, 30, 98, 5, "利用者コード  " + s.patientCode);
  text(gothic, 12, 108, 20, 72, 6.5, office.name);
  double y = 27.5;
  // Five lines of 4.4 mm run from 27.5 down to 49.5, beside the addressee and the amount box.
  for (const QString& officeLine : {"〒" + office.postalCode, QString("東京都千代田区一番町1-2-3"),
                                    QString("ほのかビル2階"), "TEL " + office.telephone,
                                    "登録番号 " + office.registrationNumber}) {
    text(gothic, 8.5, 108, y, 72, 4.4, officeLine);
    y += 4.4;
  }
  text(gothic, 9.5, 0, 36, 98, 5, era + "分のご請求を下記のとおり申し上げます。");
  // Calls made straight on the painter bypass the helpers, so each coordinate has to be scaled by
  // mm here.
  painter.drawRect(QRectF(0, 43 * mm, 98 * mm, 13 * mm));
  text(gothic, 11, 0, 43, 32, 13, "ご請求金額", Qt::AlignCenter);
  text(gothic, 17, 35, 43, 59, 13, YenText(s.balance()), right);
  y = 62;
  for (const char* title : {"ご利用月", "事業所", "区分", "金額"}) text(gothic, 9.5, 0, y, 30, 6.5, title);
  // y moves down before a row is drawn, which keeps the first row clear of the titles at 62. Two
  // lines land at 68.5 and 75, and the total follows at 81.5.
  for (const StatementLine& l : s.lines) {
    y += 6.5;
    text(gothic, 9.5, 1.5, y, 27, 6.5, PrintedEraText(l.serviceMonth, EraTextPart::Month));
    text(gothic, 9.5, 31.5, y, 63, 6.5, l.providerName);
    text(gothic, 9.5, 97.5, y, 47, 6.5, l.claimType == 1 ? "介護保険 利用者負担額" : "自費");
    text(gothic, 9.5, 147.5, y, 31, 6.5, YenText(l.amount), right);
    line(0, y, 180, y);
  }
  y += 6.5;
  text(gothic, 9.5, 97.5, y, 47, 6.5, "今月ご請求額 合計");
  text(gothic, 9.5, 147.5, y, 31, 6.5, YenText(s.billed()), right);
  // From here the blocks hang below the total, so each statement line pushes them 6.5 mm down.
  // With two lines the foot note ends at 139.5, well above the cut line, which is fixed at 162;
  // from six lines on it would cross it.
  y += 10;
  for (const char* title : {"前月繰越額", "今月ご請求額", "ご入金額", "差引ご請求額"})
    text(gothic, 10.5, 0, y, 40, 8, title);
  y += 8;
  for (const Money amount : {s.previousBalance, s.billed(), s.paid, s.balance()})
    text(gothic, 10.5, 0, y, 40, 8, YenText(amount), right);
  y += 12;
  text(gothic, 9, 2, y, 60, 5, "お振込先");
  text(gothic, 9, 6, y + 5.5, 172, 4.6, office.bankAccounts);
  text(gothic, 8.5, 0, y + 14, 180, 14, office.footNote);
  // Everything from the cut line down starts at fixed heights, whatever the length of the bill
  // above; only the settlement rows move.
  line(0, 162, 180, 162);
  text(gothic, 7.5, 76, 160, 28, 4.4, "きりとり線", Qt::AlignCenter);
  text(mincho, 18, 0, 167, 180, 10, "領収書", Qt::AlignCenter);
  text(gothic, 9.5, 110, 178, 70, 5, "発行日  令和8年12月5日", right);
  text(mincho, 14, 0, 184, 98, 8, name);
  text(gothic, 8.5, 0, 193, 98, 5, "利用者コード  " + s.patientCode);
  text(gothic, 11, 0, 200, 32, 13, "領収金額", Qt::AlignCenter);
  text(gothic, 17, 35, 200, 59, 13, YenText(s.paid), right);
  text(gothic, 10, 0, 216, 98, 5.5, "但し " + era + "分 介護サービス利用料として");
  text(gothic, 9.5, 0, 222, 98, 5, "ご入金日  " + PrintedEraText(s.paidOn, EraTextPart::Day));
  text(gothic, 9.5, 0, 228, 98, 5, "上記の金額を正に領収いたしました。");
  text(gothic, 8.5, 0, 236, 98, 4.5, "ご入金の充当内訳");
  // The settlement table: a line per month settled, and the credit left.
  double ry = 241;
  // The seven widths add up to 180 mm, the A4 width of 210 less two margins of 15. Titles, widths
  // and the cells below go by the same index, so a new column needs an entry in each, and both
  // loop bounds changed.
  const double widths[] = {24, 24, 30, 32, 22, 22, 26};
  const char* titles[] = {"入金日", "入金額", "充当先", "介護保険 利用者負担額", "自費", "その他", "充当額"};
  double rx = 0;
  for (int c = 0; c < 7; ++c) {
    // A padding of 1.5 mm on each side is why the text box is 3 mm narrower than its column.
    text(gothic, 8, rx + 1.5, ry, widths[c] - 3, 5, titles[c]);
    rx += widths[c];
  }
  // One row is drawn per settled debt, not per payment: a payment that settles two months takes
  // two rows, and one with nothing settled takes none.
  for (const PaymentSettlement& p : s.receiptPayments) {
    bool first = true;
    for (const SettledDebt& d : p.settled) {
      ry += 5;
      // The payment's day and amount appear on its first row only; later rows pass empty strings
      // so that the cells keep their columns.
      const QStringList cells = {first ? PrintedEraText(p.paidOn, EraTextPart::Day) : QString(),
                                 first ? YenText(p.amount) : QString(),
                                 PrintedEraText(d.billingMonth, EraTextPart::Month) + "分",
                                 YenText(d.ofKind(1)),
                                 YenText(d.ofKind(2)),
                                 YenText(d.other()),
                                 YenText(d.amount)};
      first = false;
      rx = 0;
      for (int c = 0; c < 7; ++c) {
        // The day and the settled month are aligned left, the amounts right. Column 1 is an amount
        // too, hence the test for 0 and 2 rather than for the first three.
        text(gothic, 8, rx + 1.5, ry, widths[c] - 3, 5, cells[c], c == 2 || c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : right);
        rx += widths[c];
      }
      line(0, ry, 180, ry);
    }
  }
  text(gothic, 12, 108, 184, 50, 6.5, office.name);
  painter.drawRect(QRectF(160 * mm, 184 * mm, 20 * mm, 20 * mm));
  text(gothic, 9, 160, 184, 20, 20, "印", Qt::AlignCenter);
}

// The page index doubles as the index into the statements, giving exactly one page each. No
// statement runs on to a second page here, however many rows it has.
double WriteBare(const QString& path, const QList<Statement>& statements, const OfficeInfo& office) {
  return WriteBarePdf(path, static_cast<int>(statements.size()), [&](QPainter& painter, int page, double mm) {
    DrawBarePage(painter, statements[page], office, mm);
  });
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();  // as the program does at start
  // Qt picks its platform plugin while QApplication is constructed, so the variable has to be set
  // before that. A value already in the environment wins, which lets the run use a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScratchDatabase scratch;
  QElapsedTimer fill;
  fill.start();
  FillDatabase(scratch);
  PrintFigure("fill_s", fill.elapsed() / 1000.0, "s");
  scratch.useForProgram();
  QTemporaryDir dir;
  const OfficeInfo office = Office();

  // What a person waits for: the month read from the ledger, every page
  // drawn and the file in place; three runs alternating with the bare loop.
  const StatementRequest request{.month = kMonth, .issueDate = QDate(2026, 12, 5)};
  // reads and programs come from one timer that is not restarted, so a programs value contains the
  // read before it. bares covers drawing and writing only, so the ratio below sets read plus PDF
  // against the bare PDF alone.
  std::vector<double> reads, programs, bares;
  document::Outcome outcome;
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer timer;
    timer.start();
    // Opening the connection is inside the measured time, as part of the wait for the month to be
    // read.
    std::unique_ptr<Db> db = scratch.open();
    const StatementSelection selection = ReadAndSelectStatements(*db, request);
    reads.push_back(timer.nsecsElapsed() / 1e6);
    outcome = document::WritePdf(dir.filePath("statements.pdf"), "bench",
                                 StatementsDocument(selection.statements, office, request, {}));
    programs.push_back(timer.nsecsElapsed() / 1e6);
    // A failed write ends the run before any timing is printed, so a broken PDF cannot pass for a
    // fast one.
    if (!outcome.ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
      return 1;
    }
    // The bare loop gets the very statements the program has just drawn, so both sides print the
    // same data.
    bares.push_back(WriteBare(dir.filePath("bare.pdf"), selection.statements, office));
  }
  const double readMs = Median(reads), statementsMs = Median(programs), bareMs = Median(bares);

  PrintFigure("statements_pages", outcome.pages);
  PrintFigure("statements_read_ms", readMs, "ms");
  PrintFigure("statements_5000_ms", statementsMs, "ms");
  PrintFigure("bare_pdf_5000_ms", bareMs, "ms");
  PrintFigure("statements_to_bare_ratio", statementsMs / bareMs);
  // The goal is only printed beside the ratio for comparison; exceeding it does not change the
  // exit code.
  PrintFigure("statements_to_bare_goal", 1.5);
  // The sizes are read while dir still exists, since QTemporaryDir removes the folder when it is
  // destroyed at the end of main. Each run overwrites both files, so these are the last run's.
  PrintFigure("statements_pdf_mib", QFileInfo(dir.filePath("statements.pdf")).size() / 1048576.0, "MiB");
  PrintFigure("bare_pdf_mib", QFileInfo(dir.filePath("bare.pdf")).size() / 1048576.0, "MiB");
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  return 0;
}
