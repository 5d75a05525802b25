/*
 * Lays out one patient's monthly statement as an invoice, a receipt or both. DrawStatement sets
 * the heading for continuation pages, builds the settlement table unless only an invoice is
 * wanted, and draws the parts from top to bottom. Most helpers take a y in millimetres, and those
 * that end at a varying height return the y below them, from which the next part is placed. The
 * invoice's tables may flow over pages, so its final y belongs to the page that is then current.
 * With both parts, the receipt goes to the foot of that page or of a new one.
 */
#include "document/statement_page.h"

#include <QPainter>
#include <QPen>

#include "document/document.h"
#include "core/billing_month.h"
#include "core/patient_names.h"

using document::Page;
using document::Pages;
using document::Table;
using document::TextStyle;

namespace {

// Millimetres inside the margins (180 x 267 on A4).
constexpr double kLeftBlockWidth = 98;
// This leaves a gap of 10 mm beside the left block; on a 180 mm wide page the office block has 72
// mm.
constexpr double kOfficeLeft = 108;
// The least height kept for the receipt part; ReceiptHeight raises it when there are many
// settlement lines.
constexpr double kReceiptHeight = 104;
constexpr double kStampSize = 20;
const QColor kLabelShade(238, 238, 238);

QString PatientName(const Statement& s) {
  return PatientFullName(s.familyName, s.firstName).trimmed() + QStringLiteral(" 様");
}

QString KindText(const StatementLine& line) {
  // Claim types without a case leave the switch and are named as other, with the remarks in
  // brackets if there are any.
  switch (line.claimType) {
    case kClaimTypeCare: return QStringLiteral("介護保険 利用者負担額");
    case kClaimTypeSelfPay: return QStringLiteral("自費");
  }
  return line.remarks.isEmpty() ? QStringLiteral("その他")
                                : QStringLiteral("その他 (%1)").arg(line.remarks);
}

// The date, right-aligned at the top of a part.
void DrawIssueDate(Page& page, double y, const QDate& issueDate) {
  page.text({page.width() - 70, y, 70, 5},
            QStringLiteral("発行日  ") + PrintedEraText(issueDate, EraTextPart::Day),
            {.points = 9.5, .align = Qt::AlignRight | Qt::AlignVCenter});
}

// The name with 様, underlined, and the patient code below it.
double DrawAddressee(Page& page, double y, const Statement& s, double points) {
  // Millimetres from points: a point is about 0.35 mm, so 0.55 leaves room above and below the
  // glyphs. 15 points give 8.25 mm.
  const double height = points * 0.55;
  page.text({0, y, kLeftBlockWidth, height}, PatientName(s),
            {.points = points, .face = document::Face::Mincho});
  page.line({0, y + height + 0.8}, {kLeftBlockWidth, y + height + 0.8}, 0.35);
  page.text({0, y + height + 2, kLeftBlockWidth, 5},
            QStringLiteral("利用者コード  ") + s.patientCode, {.points = 8.5});
  // The patient code ends here: 2 mm of gap and 5 mm of text below the name's box. From y = 20 at
  // 15 points this is 35.25.
  return y + height + 7;
}

// The office block at the right: name, address, telephone, registration
// number; empty fields leave no line.  Returns the y below it.
double DrawOffice(Page& page, double y, const OfficeInfo& office, double width) {
  const double left = kOfficeLeft;
  if (!office.name.isEmpty()) {
    page.text({left, y, width, 6.5}, office.name, {.points = 12, .bold = true});
    y += 7.5;
  }
  const TextStyle small{.points = 8.5};
  auto addLine = [&](const QString& text) {
    // Blank lines take no height, so the lines after them move up.
    if (text.trimmed().isEmpty()) return;
    page.text({left, y, width, 4.4}, text, small);
    y += 4.4;
  };
  if (!office.postalCode.isEmpty()) addLine(QStringLiteral("〒") + office.postalCode);
  // An empty address splits into one empty string, which addLine drops.
  for (const QString& line : office.address.split('\n')) addLine(line);
  if (!office.telephone.isEmpty()) addLine(QStringLiteral("TEL ") + office.telephone);
  if (!office.registrationNumber.isEmpty())
    addLine(QStringLiteral("登録番号 ") + office.registrationNumber);
  return y;
}

// A shaded label cell and a large amount beside it, boxed.
void DrawAmountBox(Page& page, double y, const QString& label, const QString& amount,
                   double width) {
  const double labelWidth = 32;
  const double height = 13;
  // The shade is drawn before the border and the dividing rule, so that it does not cover them.
  page.fill({0, y, labelWidth, height}, kLabelShade);
  page.box({0, y, width, height}, 0.4);
  page.line({labelWidth, y}, {labelWidth, y + height}, 0.25);
  page.text({0, y, labelWidth, height}, label, {.points = 11, .align = Qt::AlignCenter});
  // The amount keeps 3 mm from the dividing rule and 4 mm from the right border: in a 98 mm box it
  // runs from 35 to 94.
  page.text({labelWidth + 3, y, width - labelWidth - 7, height}, amount,
            {.points = 17, .bold = true, .align = Qt::AlignRight | Qt::AlignVCenter});
}

Table LinesTable(const Statement& s) {
  // The widths add up to 180 mm, the full width inside the margins; a wider column has to take its
  // space from another.
  Table table{.columns = {{QStringLiteral("ご利用月"), 30, Qt::AlignLeft},
                          {QStringLiteral("事業所"), 66, Qt::AlignLeft},
                          {QStringLiteral("区分"), 50, Qt::AlignLeft},
                          {QStringLiteral("金額"), 34, Qt::AlignRight}},
              .rowHeightMm = 6.5};
  for (const StatementLine& line : s.lines)
    table.rows.append({line.serviceMonth.isValid()
                           ? PrintedEraText(line.serviceMonth, EraTextPart::Month)
                           : QString(),
                       line.providerName, KindText(line), YenText(line.amount)});
  // Without lines a notice stands in the table, and the total row still follows it.
  if (s.lines.isEmpty()) table.rows.append({QString(), QStringLiteral("今月のご請求はありません"), QString(), QString()});
  table.rows.append({QString(), QString(), QStringLiteral("今月ご請求額 合計"), YenText(s.billed())});
  // The total is found by its index, so it must be the last row appended: with two lines it is row
  // 2.
  table.totalRows = {int(table.rows.size()) - 1};
  return table;
}

Table SummaryTable(const Statement& s) {
  const QString paidTitle =
      s.paidOn.isValid()
          ? QStringLiteral("ご入金額 (%1)").arg(PrintedEraText(s.paidOn, EraTextPart::Day))
          : QStringLiteral("ご入金額");
  // A negative balance is money held for the patient. The table then shows zero as the amount due,
  // and DrawInvoice states the credit in a note below.
  const Money balance = s.balance();
  return Table{.columns = {{QStringLiteral("前月繰越額"), 40, Qt::AlignRight},
                           {QStringLiteral("今月ご請求額"), 40, Qt::AlignRight},
                           {paidTitle, 50, Qt::AlignRight},
                           {QStringLiteral("差引ご請求額"), 50, Qt::AlignRight}},
               .rows = {{YenText(s.previousBalance), YenText(s.billed()), YenText(s.paid),
                         YenText(std::max(balance, Money()))}},
               .rowHeightMm = 8,
               .style = {.points = 10.5}};
}

double DrawInvoice(Pages& pages, const Statement& s, const OfficeInfo& office, StatementKind kind,
                   const QDate& issueDate) {
  Page& page = pages.page();
  const QString title = StatementKindTitle(kind);
  page.text({0, 0, page.width(), 11}, title,
            {.points = 20, .face = document::Face::Mincho, .align = Qt::AlignCenter});
  DrawIssueDate(page, 13, issueDate);

  double y = DrawAddressee(page, 20, s, 15);
  // The office block starts level with the addressee but grows on its own; the two heights meet
  // again below the amount box.
  const double officeBottom = DrawOffice(page, 20, office, page.width() - kOfficeLeft);

  page.text({0, y + 1, kLeftBlockWidth, 5},
            QStringLiteral("%1分のご請求を下記のとおり申し上げます。")
                .arg(PrintedEraText(s.month, EraTextPart::Month)),
            {.points = 9.5});
  y += 8;
  const Money balance = s.balance();
  DrawAmountBox(page, y, QStringLiteral("ご請求金額"), YenText(std::max(balance, Money())),
                kLeftBlockWidth);
  // The tables start below whichever side reaches lower. At 15 points the amount box ends at 35.25
  // + 8 + 13 = 56.25; an office block with a name and four small lines ends at 45.1, so the tables
  // start at 62.25.
  y = std::max(y + 13, officeBottom) + 6;

  // Each flowTable returns a y on the page where the table ended, which may be a later page than
  // the one it began on.
  y = pages.flowTable(LinesTable(s), y) + 4;
  y = pages.flowTable(SummaryTable(s), y) + 1.5;
  Page& current = pages.page();
  // The amounts above are held at zero, so this note is where the patient reads how much is
  // carried forward.
  if (balance < Money()) {
    current.text({0, y, current.width(), 5},
                 QStringLiteral("※ お預かり金 %1 は翌月に繰り越し、次回のご請求から差し引きます。")
                     .arg(YenText(-balance)),
                 {.points = 9});
    y += 6;
  }
  if (!office.bankAccounts.trimmed().isEmpty()) {
    const QStringList lines = office.bankAccounts.trimmed().split('\n');
    // 6 mm for the heading and borders and 4.6 mm for each account line: two lines make 15.2 mm,
    // and the last text ends at 5.5 + 9.2 = 14.7, inside the box.
    const double height = 6 + 4.6 * lines.size();
    y += 2;
    current.box({0, y, current.width(), height}, 0.25);
    current.text({2, y + 1, 60, 5}, QStringLiteral("お振込先"), {.points = 9, .bold = true});
    for (int i = 0; i < lines.size(); ++i)
      current.text({6, y + 5.5 + 4.6 * i, current.width() - 8, 4.6}, lines[i].trimmed(),
                    {.points = 9});
    y += height + 2;
  }
  if (!office.footNote.trimmed().isEmpty()) {
    current.paragraph({0, y + 1, current.width(), 14}, office.footNote.trimmed(),
                      {.points = 8.5, .align = Qt::AlignLeft | Qt::AlignTop});
    y += 15;
  }
  // DrawStatement decides from this y whether the receipt still fits on the page.
  return y;
}

void DrawCutLine(Page& page, double y) {
  // Page::line draws solid lines only, so the dashed one goes straight to the painter, and its pen
  // width and end points have to be converted to device units here.
  QPainter& painter = page.painter();
  painter.save();
  QPen pen(Qt::black, 0.2 * page.toDevice(QRectF(0, 0, 1, 1)).width());
  pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.drawLine(page.toDevice(QRectF(0, y, page.width(), 0)).topLeft(),
                   page.toDevice(QRectF(0, y, page.width(), 0)).topRight());
  painter.restore();
  const QRectF label(page.width() / 2 - 14, y - 2.2, 28, 4.4);
  // The white patch interrupts the dashes behind the label, so it must come after the line and
  // before the text.
  page.fill(label, Qt::white);
  page.text(label, QStringLiteral("きりとり線"), {.points = 7.5, .align = Qt::AlignCenter});
}

// What each payment of the month settled: a line per billing month settled
// (介護保険 利用者負担額, 自費, その他 of it), the date and amount on the
// payment's first line, and the credit it left said as such.
Table SettlementTable(const Statement& s) {
  // The eight widths add up to 180 mm. Each row below is built from two cells by head(), five by
  // the branch that adds it, and the last one at the end of the payment.
  Table table{.columns = {{QStringLiteral("入金日"), 22, Qt::AlignLeft},
                          {QStringLiteral("入金額"), 21, Qt::AlignRight},
                          {QStringLiteral("充当先"), 27, Qt::AlignLeft},
                          {QStringLiteral("介護保険 利用者負担額"), 30, Qt::AlignRight},
                          {QStringLiteral("自費"), 19, Qt::AlignRight},
                          {QStringLiteral("その他"), 19, Qt::AlignRight},
                          {QStringLiteral("充当額"), 21, Qt::AlignRight},
                          {QStringLiteral("控除対象額"), 21, Qt::AlignRight}},
              .rowHeightMm = 5,
              .style = {.points = 8}};
  for (int index = 0; index < s.receiptPayments.size(); ++index) {
    // receiptDeductible runs parallel to receiptPayments by index; a payment without an entry
    // there gets a blank cell.
    const PaymentSettlement& p = s.receiptPayments[index];
    // 医療費控除の対象となる金額 of the payment, on its first line.
    const QString counts = index < s.receiptDeductible.size()
                               ? YenText(s.receiptDeductible[index])
                               : QString();
    const int firstRow = int(table.rows.size());
    bool first = true;
    // The first call for a payment gives its date and amount, later calls two blanks. It must
    // therefore be called exactly once for each row, just when the row is begun.
    auto head = [&]() -> QStringList {
      QStringList cells =
          first ? QStringList{PrintedEraText(p.paidOn, EraTextPart::Day), YenText(p.amount)}
                : QStringList{QString(), QString()};
      first = false;
      return cells;
    };
    for (const SettledDebt& d : p.settled) {
      QStringList row = head();
      switch (d.kind) {
        case DebtKind::Opening:
          // An opening balance has no split by kind, so the three kind columns stay blank and only
          // the amount column is filled.
          row << QStringLiteral("繰越残高") << QString() << QString() << QString();
          break;
        case DebtKind::PaidBack:
          row << QStringLiteral("ご返金 (%1)")
                     .arg(PrintedEraText(d.billingMonth, EraTextPart::Month))
              << QString() << QString() << QString();
          break;
        default:
          row << QStringLiteral("%1分").arg(PrintedEraText(d.billingMonth, EraTextPart::Month))
              << YenText(d.ofKind(kClaimTypeCare)) << YenText(d.ofKind(kClaimTypeSelfPay))
              << YenText(d.other());
      }
      row << YenText(d.amount);
      table.rows.append(row);
    }
    // A credit gets a row of its own after the debts. If the payment settled nothing, this is its
    // first row and carries the date and amount.
    if (p.creditLeft > Money()) {
      QStringList row = head();
      row << QStringLiteral("お預り金 (次回以降に充当)") << QString() << QString() << QString()
          << YenText(p.creditLeft);
      table.rows.append(row);
    }
    // Adds the eighth cell to this payment's rows only. A payment that settled two months and left
    // a credit has three rows, with the deductible amount on the first and blanks on the others.
    for (int r = firstRow; r < table.rows.size(); ++r)
      table.rows[r] << (r == firstRow ? counts : QString());
  }
  return table;
}

// The receipt's height for its settlement lines.
double ReceiptHeight(const Table& settlements) {
  // Must follow the layout in DrawReceipt: the table starts 75.2 mm below the top, its rows are 5
  // mm high, one more row allows for the header, and the plan office line needs 5.5 mm below. Two
  // settlement rows give 86 + 15 = 101, so the minimum of 104 holds; three give 106.
  return std::max(kReceiptHeight, 86.0 + 5.0 * (settlements.rows.size() + 1));
}

void DrawReceipt(Page& page, double top, const Statement& s, const Table& settlements,
                 const OfficeInfo& office, const QDate& issueDate, bool onPaper) {
  page.text({0, top, page.width(), 10}, QStringLiteral("領収書"),
            {.points = 18, .face = document::Face::Mincho, .align = Qt::AlignCenter});
  DrawReceiptNumber(page, top, s.receiptNumber);
  DrawIssueDate(page, top + 11, issueDate);
  double y = DrawAddressee(page, top + 17, s, 14);
  const double officeTop = top + 17;
  // The office text ends 2 mm before the stamp box: on a 180 mm page 180 - 108 - 20 - 2 = 50 mm
  // remain.
  const double officeWidth = page.width() - kOfficeLeft - kStampSize - 2;

  // Without a payment the receipt says so and shows the office, but has no amount, settlement
  // table or stamp boxes.
  if (!s.hasPayment) {
    page.text({0, y + 4, kLeftBlockWidth, 8},
              QStringLiteral("%1分のご入金はありません。")
                  .arg(PrintedEraText(s.month, EraTextPart::Month)),
              {.points = 11});
    DrawOffice(page, officeTop, office, officeWidth);
    return;
  }
  y += 2;
  DrawAmountBox(page, y, QStringLiteral("領収金額"), YenText(s.paid), kLeftBlockWidth);
  y += 16;
  page.text({0, y, kLeftBlockWidth, 5.5}, ReceiptPurposeText(s.receiptPayments), {.points = 10});
  y += 6.5;
  // Each payment's day when the month has several.
  QStringList days;
  for (const PaymentSettlement& p : s.receiptPayments)
    if (const QString day = PrintedEraText(p.paidOn, EraTextPart::Day);
        !day.isEmpty() && !days.contains(day))
      days << day;
  // Payments on the same day count as one day. With fewer than two different days the statement's
  // own payment date is printed, or nothing after the label if that is not valid.
  if (days.size() < 2)
    days = {s.paidOn.isValid() ? PrintedEraText(s.paidOn, EraTextPart::Day) : QString()};
  page.text({0, y, kLeftBlockWidth, 5}, QStringLiteral("ご入金日  ") + days.join(QChar(u'・')),
            {.points = 9.5});
  y += 6;
  page.text({0, y, kLeftBlockWidth, 5}, QStringLiteral("上記の金額を正に領収いたしました。"),
            {.points = 9.5});
  y += 8;
  if (!settlements.rows.isEmpty()) {
    page.text({0, y, kLeftBlockWidth, 4.5}, QStringLiteral("ご入金の充当内訳"), {.points = 8.5});
    // DrawTableRows moves `end` to the bottom of the table, where the plan office line is placed.
    double end = y + 5;
    document::DrawTableRows(page, settlements, 0, y + 5, page.height(), 0, &end);
    // 福祉系 services count for 医療費控除 through the care plan: its office.
    if (s.receiptSettledWelfare)
      page.text({0, end + 1, page.width(), 4.5},
                QStringLiteral("居宅介護支援事業者  ") +
                    (s.planOffice.isEmpty() ? QStringLiteral("(未設定)") : s.planOffice),
                {.points = 8.5});
  }

  DrawOffice(page, officeTop, office, officeWidth);
  const QRectF stamp(page.width() - kStampSize, officeTop, kStampSize, kStampSize);
  page.box(stamp, 0.2);
  page.text(stamp, QStringLiteral("印"), {.points = 9, .align = Qt::AlignCenter});
  // The box for the revenue stamp stands 3 mm below the seal box, in the same column; `onPaper` is
  // part of the decision, along with the office and the amount.
  if (ReceiptNeedsStampBox(office, s.paid, onPaper)) {
    const QRectF revenue(page.width() - kStampSize, officeTop + kStampSize + 3, kStampSize, 24);
    page.box(revenue, 0.2);
    page.text(revenue, QStringLiteral("収入印紙"), {.points = 8, .align = Qt::AlignCenter});
  }
}

}  // namespace

void DrawReceiptNumber(Page& page, double top, const ReceiptNumber& number) {
  if (!number.isSet()) return;
  const TextStyle style{.points = 10, .align = Qt::AlignRight | Qt::AlignVCenter};
  const QString text = ReceiptNumberText(number);
  // The extra millimetre keeps the text from filling its box exactly, where rounding could make it
  // seem too wide.
  const double width = page.textWidth(text, style) + 1;
  page.text({page.width() - width, top + 2, width, 6}, text, style);
  const QString issue = ReceiptIssueText(number);
  if (issue.isEmpty()) return;
  const TextStyle mark{.points = 9.5, .bold = true, .align = Qt::AlignCenter};
  const double markWidth = page.textWidth(issue, mark) + 3;
  // Placed from the right edge leftwards, with 2 mm between mark and number. On a 180 mm page a
  // number 30 mm wide starts at 150, and a 13 mm mark stands from 135 to 148.
  const QRectF box(page.width() - width - 2 - markWidth, top + 2, markWidth, 6);
  page.box(box, 0.3);
  page.text(box, issue, mark);
}

void DrawStatement(Pages& pages, const Statement& s, const OfficeInfo& office, StatementKind kind,
                   const QDate& issueDate, bool onPaper) {
  // The callback holds `s` by reference and runs on each newPage(), also from within flowTable.
  // The 10.0 it returns leaves room for the 6 mm heading line.
  pages.setPageStart([&s](Page& page, int) {
    page.text({0, 0, page.width(), 6},
              PatientName(s) +
                  QStringLiteral("  (%1分 続き)").arg(PrintedEraText(s.month, EraTextPart::Month)),
              {.points = 9});
    return 10.0;
  });
  // Built once here, because ReceiptHeight must measure the same rows that DrawReceipt draws.
  const Table settlements = kind == StatementKind::Invoice ? Table{} : SettlementTable(s);
  if (kind == StatementKind::Receipt) {
    DrawReceipt(pages.page(), 0, s, settlements, office, issueDate, onPaper);
  } else {
    double y = DrawInvoice(pages, s, office, kind, issueDate);
    if (kind == StatementKind::Both) {
      const double height = pages.page().height();
      const double receiptHeight = ReceiptHeight(settlements);
      // 6 mm are kept for the cutting line. On a 267 mm page with a 104 mm receipt, an invoice
      // that ends below 157 sends the receipt to a new page.
      if (y + 6 + receiptHeight > height) {
        pages.newPage();
        // The same y that the page start callback returns, just below the continuation heading.
        y = 10;
      }
      // The receipt rests on the foot of the page, at 267 - 104 = 163, unless the invoice reaches
      // lower than 157 allows; the cutting line runs 5 mm above it.
      const double top = std::max(y + 6, height - receiptHeight);
      DrawCutLine(pages.page(), top - 5);
      DrawReceipt(pages.page(), top, s, settlements, office, issueDate, onPaper);
    }
  }
  // The next patient's first page is no continuation of this one.
  pages.setPageStart({});
}
