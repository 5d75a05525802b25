/*
 * Lays out a patient's receipt for a whole year and joins many of them into one document.
 * DrawYearlyReceipt places the title, addressee and issuer at fixed heights, then the deductible
 * amount, and lets the table of payments flow over as many pages as it needs, with a closing
 * sentence below its end. The continuation heading is set before the table and cleared at the end,
 * so that the next patient's first page does not carry it.
 */
#include "document/yearly_receipt_page.h"

#include "core/billing_month.h"
#include "core/patient_names.h"
#include "document/statement_page.h"

using document::Page;
using document::Pages;
using document::Table;

namespace {

QString YearlyPatientName(const YearlyReceipt& r) {
  return PatientFullName(r.familyName, r.firstName).trimmed() + QStringLiteral(" 様");
}

// Leaves a zero blank, whereas YenText writes it out; used for rows without a service class.
QString YearlyAmount(Money amount) { return amount.isZero() ? QString() : YenText(amount); }

Table YearlyLinesTable(const YearlyReceipt& r) {
  // The nine widths add up to 180 mm. Both branches below must add seven cells to the first two,
  // or the amounts slip into the wrong columns.
  Table table{.columns = {{QStringLiteral("入金日"), 21, Qt::AlignLeft},
                          {QStringLiteral("入金額"), 19, Qt::AlignRight},
                          {QStringLiteral("提供月"), 17, Qt::AlignLeft},
                          {QStringLiteral("事業所"), 35, Qt::AlignLeft},
                          {QStringLiteral("区分"), 16, Qt::AlignLeft},
                          {QStringLiteral("介護保険"), 17, Qt::AlignRight},
                          {QStringLiteral("自費"), 17, Qt::AlignRight},
                          {QStringLiteral("その他"), 17, Qt::AlignRight},
                          {QStringLiteral("控除対象額"), 21, Qt::AlignRight}},
              .rowHeightMm = 5.5,
              .style = {.points = 7.5}};
  for (const YearlyReceiptLine& line : r.lines) {
    QStringList row;
    // A payment may cover several lines; its date and amount stand on the first, so that they are
    // not read as paid again.
    if (line.firstOfPayment)
      row << PrintedEraText(line.paidOn, EraTextPart::Day) << YenText(line.paymentAmount);
    else
      row << QString() << QString();
    if (line.hasClass) {
      row << (line.serviceMonth.isValid() ? PrintedEraText(line.serviceMonth, EraTextPart::Month)
                                          : QString())
          << line.providerName << ServiceClassText(line.serviceClass) << YenText(line.care)
          << YenText(line.selfPay) << YenText(line.other) << YenText(line.deductible);
    } else {
      // A row without a service class shows its label in the provider column. If it has a label
      // its deductible amount is written as zero, otherwise that cell stays blank.
      row << QString() << line.label << QString() << QString() << QString()
          << YearlyAmount(line.other) << (line.label.isEmpty() ? QString() : YenText(Money()));
    }
    table.rows << row;
  }
  table.rows << QStringList{QStringLiteral("合計"), YenText(r.paidTotal), QString(), QString(),
                            QString(), QString(), QString(), QString(),
                            YenText(r.deductibleTotal)};
  // The total is marked by index and has to stay the last row.
  table.totalRows = {int(table.rows.size()) - 1};
  return table;
}

}  // namespace

QString YearlyReceiptTitle() { return QStringLiteral("年間領収書（医療費控除用）"); }

void DrawYearlyReceipt(Pages& pages, const YearlyReceipt& r, const OfficeInfo& office,
                       const QDate& issueDate) {
  // The era in force at the year's end names it: 2019 is 令和元年分.
  const QString yearText =
      PrintedEraText(QDate(r.year, 12, 31), EraTextPart::Year) + QStringLiteral("分");
  // `r` is held by reference and yearText copied; the callback runs whenever flowTable starts a
  // new page.
  pages.setPageStart([&r, yearText](Page& page, int) {
    page.text({0, 0, page.width(), 6},
              YearlyPatientName(r) + QStringLiteral("  (%1 続き)").arg(yearText), {.points = 9});
    return 10.0;
  });
  Page& page = pages.page();
  page.text({0, 0, page.width(), 10}, YearlyReceiptTitle(),
            {.points = 17, .face = document::Face::Mincho, .align = Qt::AlignCenter});
  DrawReceiptNumber(page, 0, r.number);
  page.text({page.width() - 70, 12, 70, 5},
            QStringLiteral("発行日  ") + PrintedEraText(issueDate, EraTextPart::Day),
            {.points = 9.5, .align = Qt::AlignRight | Qt::AlignVCenter});
  page.text({0, 18, 100, 8}, YearlyPatientName(r), {.points = 14, .face = document::Face::Mincho});
  page.line({0, 26.5}, {100, 26.5}, 0.35);
  page.text({0, 27.5, 100, 5}, QStringLiteral("利用者コード  ") + r.patientCode, {.points = 8.5});
  page.text({0, 34, 100, 5},
            QStringLiteral("%1 (%2年1月1日から12月31日までのお支払い)").arg(yearText).arg(r.year),
            {.points = 9.5});

  // The issuer at the right.
  double oy = 18;
  const double ox = 108, ow = page.width() - ox;
  if (!office.name.isEmpty()) {
    page.text({ox, oy, ow, 6}, office.name, {.points = 11, .bold = true});
    oy += 6.5;
  }
  auto officeLine = [&](const QString& text) {
    // A blank line takes no height, so an empty address leaves no gap.
    if (text.trimmed().isEmpty()) return;
    page.text({ox, oy, ow, 4.2}, text, {.points = 8});
    oy += 4.2;
  };
  if (!office.postalCode.isEmpty()) officeLine(QStringLiteral("〒") + office.postalCode);
  for (const QString& line : office.address.split('\n')) officeLine(line);
  if (!office.telephone.isEmpty()) officeLine(QStringLiteral("TEL ") + office.telephone);
  if (!office.registrationNumber.isEmpty())
    officeLine(QStringLiteral("登録番号 ") + office.registrationNumber);

  // The left block ends at 39, so 41 is the least. An issuer with a name and four lines ends at 18
  // + 6.5 + 16.8 = 41.3 and moves this to 43.3.
  double y = std::max(41.0, oy + 2);
  page.text({0, y, page.width(), 5},
            QStringLiteral("居宅介護支援事業者  ") +
                (r.planOffice.isEmpty() ? QStringLiteral("(未設定)") : r.planOffice),
            {.points = 9});
  y += 6;
  page.box({0, y, 110, 11}, 0.4);
  page.text({2, y, 60, 11}, QStringLiteral("医療費控除の対象となる金額"), {.points = 9.5});
  // The amount ends at 107, 3 mm inside the 110 mm box, and the payment total beside it starts at
  // 114.
  page.text({62, y, 45, 11}, YenText(r.deductibleTotal),
            {.points = 14, .bold = true, .align = Qt::AlignRight | Qt::AlignVCenter});
  page.text({114, y, page.width() - 114, 11},
            QStringLiteral("お支払い合計 %1 (%2回)").arg(YenText(r.paidTotal)).arg(r.payments),
            {.points = 9});
  y += 15;
  y = pages.flowTable(YearlyLinesTable(r), y) + 3;
  // The table may have ended on a later page, and `y` refers to that one.
  pages.page().paragraph(
      {0, y, pages.page().width(), 12},
      QStringLiteral("上記のとおり領収いたしました。控除対象額は、お支払いのうち医療費控除の"
                     "対象となるサービスの利用者負担額です (入金日で年を区切っています)。"),
      {.points = 8, .align = Qt::AlignLeft | Qt::AlignTop});
  pages.setPageStart({});
}

document::DrawDocument YearlyReceiptsDocument(const QList<YearlyReceipt>& receipts,
                                              const OfficeInfo& office, const QDate& issueDate,
                                              Progress* progress) {
  // The receipts are only referenced and must live until the drawing is done; the office and the
  // date are copied.
  return [&receipts, office, issueDate, progress](Pages& pages) {
    const int total = int(receipts.size());
    if (progress) {
      progress->setTotal(total);
      progress->setDone(0);
    }
    for (int i = 0; i < total; ++i) {
      if (i > 0) pages.newPage();
      DrawYearlyReceipt(pages, receipts[i], office, issueDate);
      if (progress) {
        progress->setDone(i + 1);
        // Checked after a patient's last page, so a cancel does not break off within a receipt.
        progress->throwIfCancelled();
      }
    }
    return true;
  };
}
