// 年間領収書（医療費控除用） for 5,000 patients with 60 months each (two
// billed rows, a payment and a balance row a month): the year read from the
// ledger and written as one PDF, beside a bare QPdfWriter loop that draws
// the same strings with the same fonts at the same places (no layout, no
// fitting, no tables).  Medians of three runs that alternate the two; the
// peak memory of the whole run.

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "core/system.h"
#include "core/billing_month.h"
#include "core/patient_names.h"
#include "db/database.h"
#include "document/document.h"
#include "document/yearly_receipt_page.h"
#include "ledger/medical_deduction/deduction_settings.h"
#include "scratch_database.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kMonths = 60;
constexpr int kRuns = 3;
constexpr int kYear = 2026;

// The address holds a line break, and DrawBareYearly prints its two lines from literals of its
// own, so a change here has to be repeated there.
OfficeInfo YearlyOffice() {
  return {.name = "ほのか介護サービス株式会社",
          .postalCode = "123-4567",
          .address = "東京都千代田区一番町1-2-3\nほのかビル2階",
          .telephone = "03-1234-5678",
          .registrationNumber = "T1234567890123"};
}

// Draws one receipt on the painter's current page. Positions are in millimetres and are multiplied
// by mm at the moment of drawing. Nothing is measured, wrapped or moved to another page, so the
// cost is that of the text, lines and box alone. With n lines the table header stands at y 68, the
// total at 68 + 5.5 * (n + 1) and the closing sentence 8 below it: 12 lines put them at 139.5 and
// 147.5.
void DrawBareYearly(QPainter& painter, const YearlyReceipt& r, const OfficeInfo& office, double mm) {
  QFont gothic(document::FontFamily(document::Face::Gothic));
  QFont mincho(document::FontFamily(document::Face::Mincho));
  // The font is taken by reference and keeps the size of its last use, so a size is set on every
  // call before the font goes to the painter.
  auto text = [&](QFont& font, double points, double x, double y, double w, double h,
                  const QString& string, int align = Qt::AlignLeft | Qt::AlignVCenter) {
    font.setPointSizeF(points);
    painter.setFont(font);
    painter.drawText(QRectF(x * mm, y * mm, w * mm, h * mm), align, string);
  };
  const int right = Qt::AlignRight | Qt::AlignVCenter;
  text(mincho, 17, 0, 0, 180, 10, YearlyReceiptTitle(), Qt::AlignCenter);
  text(gothic, 9.5, 110, 12, 70, 5,
       "発行日  " + PrintedEraText(QDate(2027, 1, 15), EraTextPart::Day), right);
  text(mincho, 14, 0, 18, 100, 8, PatientFullName(r.familyName, r.firstName) + " 様");
  painter.drawLine(QPointF(0, 26.5 * mm), QPointF(100 * mm, 26.5 * mm));
  text(gothic, 8.5, 0, 27.5, 100, 5, "利用者コード  " + r.patientCode);
  // The era year and the dates are fixed text that agrees with kYear; changing kYear means
  // changing this string as well, or the two PDFs no longer carry the same words.
  text(gothic, 9.5, 0, 34, 100, 5, "令和8年分 (2026年1月1日から12月31日までのお支払い)");
  text(gothic, 11, 108, 18, 72, 6, office.name);
  double y = 24.5;
  for (const QString& line : {"〒" + office.postalCode, QString("東京都千代田区一番町1-2-3"),
                              QString("ほのかビル2階"), "TEL " + office.telephone,
                              "登録番号 " + office.registrationNumber}) {
    text(gothic, 8, 108, y, 72, 4.2, line);
    y += 4.2;
  }
  y = 47;
  text(gothic, 9, 0, y, 180, 5, "居宅介護支援事業者  " + r.planOffice);
  y += 6;
  painter.drawRect(QRectF(0, y * mm, 110 * mm, 11 * mm));
  text(gothic, 9.5, 2, y, 60, 11, "医療費控除の対象となる金額");
  text(gothic, 14, 62, y, 45, 11, YenText(r.deductibleTotal), right);
  text(gothic, 9, 114, y, 66, 11, "お支払い合計 " + YenText(r.paidTotal));
  y += 15;
  // The nine widths add up to 180, the length of the rules drawn under the table. The running x
  // puts the columns at 0, 21, 40, 57, 92, 108, 125, 142 and 159, and text is set in by 1 on both
  // sides, hence the width less 2.
  const double widths[] = {21, 19, 17, 35, 16, 17, 17, 17, 21};
  const char* titles[] = {"入金日", "入金額", "提供月", "事業所", "区分", "介護保険", "自費", "その他", "控除対象額"};
  double x = 0;
  for (int c = 0; c < 9; ++c) {
    text(gothic, 7.5, x + 1, y, widths[c] - 2, 5.5, titles[c]);
    x += widths[c];
  }
  // y moves down before the row is drawn, so the first line lands at 73.5, just under the header
  // at 68, and y still marks the last row when the loop ends.
  for (const YearlyReceiptLine& line : r.lines) {
    y += 5.5;
    // A payment can cover several lines; its date and amount appear on the line marked
    // firstOfPayment and the others leave those two cells blank. The order of the cells has to
    // follow titles and widths, which are read with the same index.
    const QStringList cells = {
        line.firstOfPayment ? PrintedEraText(line.paidOn, EraTextPart::Day) : QString(),
        line.firstOfPayment ? YenText(line.paymentAmount) : QString(),
        PrintedEraText(line.serviceMonth, EraTextPart::Month),
        line.providerName,
        ServiceClassText(line.serviceClass),
        YenText(line.care),
        YenText(line.selfPay),
        YenText(line.other),
        YenText(line.deductible)};
    x = 0;
    for (int c = 0; c < 9; ++c) {
      // Columns 1 and 5 to 8 hold yen amounts and are set to the right; the date, month, provider
      // and class columns stay on the left.
      text(gothic, 7.5, x + 1, y, widths[c] - 2, 5.5, cells[c], c == 1 || c >= 5 ? right : Qt::AlignLeft | Qt::AlignVCenter);
      x += widths[c];
    }
    painter.drawLine(QPointF(0, y * mm), QPointF(180 * mm, y * mm));
  }
  y += 5.5;
  // The total row repeats the column positions by hand: 22 is column 1 at 21 plus the inset, and
  // 160 is column 8 at 159 plus the inset. New widths above mean new numbers here.
  text(gothic, 7.5, 1, y, 19, 5.5, "合計");
  text(gothic, 7.5, 22, y, 17, 5.5, YenText(r.paidTotal), right);
  text(gothic, 7.5, 160, y, 19, 5.5, YenText(r.deductibleTotal), right);
  text(gothic, 8, 0, y + 8, 180, 12, "上記のとおり領収いたしました。");
}

double WriteBareYearly(const QString& path, const QList<YearlyReceipt>& receipts,
                       const OfficeInfo& office) {
  // The page number is used directly as the index into receipts, so the page count has to be the
  // size of the list and each receipt takes one page. The result joins the bare times, which are
  // compared with the program's milliseconds.
  return WriteBarePdf(path, static_cast<int>(receipts.size()), [&](QPainter& painter, int page, double mm) {
    DrawBareYearly(painter, receipts[page], office, mm);
  });
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();  // as the program does at start
  // Qt picks its platform plugin while QApplication is constructed, so the variable has to be set
  // before that. A value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScratchDatabase scratch;
  // Sixty months counted from January 2022 end in December 2026, so kYear lies inside the filled
  // span. The filling has its own figure and stays out of the timed runs.
  const double fillSeconds =
      SecondsToRun([&] { FillMonthsOfLedger(scratch, kPatients, kMonths, QDate(2022, 1, 1)); });
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();
  {
    // The inner block closes this connection before the first timed run. The two providers get
    // different service classes, so both kinds of setting are in place when the receipts are read.
    std::unique_ptr<Db> db = scratch.open();
    SaveProviderDeductionSettings(*db, {{.providerId = "P1", .serviceClass = ServiceClass::Medical},
                                        {.providerId = "P2", .serviceClass = ServiceClass::Welfare}});
  }
  QTemporaryDir dir;
  const OfficeInfo office = YearlyOffice();
  const YearlyReceiptRequest request{.year = kYear, .issueDate = QDate(2027, 1, 15)};

  std::vector<double> program, bare;
  int pages = 0;
  for (int run = 0; run < kRuns; ++run) {
    // What a person waits for: the year read, every page drawn, the file
    // in place.
    QElapsedTimer timer;
    timer.start();
    // A new connection is opened in each run after the timer starts, so the cost of connecting is
    // part of the program's time.
    std::unique_ptr<Db> db = scratch.open();
    const YearlyReceiptRun receipts = ReadYearlyReceipts(*db, request);
    const document::Outcome outcome = document::WritePdf(
        dir.filePath("yearly.pdf"), "bench",
        YearlyReceiptsDocument(receipts.receipts, office, request.issueDate));
    // The time is taken before the outcome is looked at and before the bare PDF is written.
    // Nanoseconds divided by 1e6 give milliseconds: 1,500,000,000 becomes 1500.
    program.push_back(timer.nsecsElapsed() / 1e6);
    // A failed write ends the benchmark with status 1, so no median is ever taken over an
    // incomplete set of runs.
    if (!outcome.ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
      return 1;
    }
    pages = outcome.pages;
    // The bare loop draws the receipts this run has just read, so both PDFs rest on the same data
    // and the bare time contains no ledger reading.
    bare.push_back(WriteBareYearly(dir.filePath("bare.pdf"), receipts.receipts, office));
  }
  const double programMs = Median(program), bareMs = Median(bare);
  PrintFigure("yearly_pages", pages);
  PrintFigure("yearly_5000_ms", programMs, "ms");
  PrintFigure("bare_pdf_5000_ms", bareMs, "ms");
  // Above 1 the program is slower than bare drawing: 1200 ms against 1000 ms gives 1.2, within the
  // goal of 1.5. The goals are printed beside the figures and do not affect the exit status.
  PrintFigure("yearly_to_bare_ratio", programMs / bareMs);
  PrintFigure("yearly_to_bare_goal", 1.5);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  PrintFigure("peak_memory_goal_mib", 300, "MiB");
  return 0;
}
