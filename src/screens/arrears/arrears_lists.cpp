/*
 * Fills the two tables of the arrears screen: patients with their unpaid balance split by age, and
 * months with what was billed, paid and still owed. Both models turn a record into cell texts in
 * showRecord, and both can hold a totals row beside the ordinary ones. ArrearsTotalsOf adds up the
 * patient rows it is given, while setMonths adds up its months itself and appends the totals as
 * the last record.
 */
#include "screens/arrears/arrears_lists.h"

#include "core/billing_month.h"

namespace {

// A count shown in an amount column: right-aligned and a number in Excel.
ColumnSpec CountColumn(const QString& id, const QString& header) { return MoneyColumn(id, header); }

// The age columns must stay side by side in ArrearsColumn, from the newest to the oldest: age 0 is
// ThisMonth and age 2 the column two places after it.
ArrearsColumn ageColumn(int age) {
  return static_cast<ArrearsColumn>(static_cast<int>(ArrearsColumn::ThisMonth) + age);
}

}  // namespace

// The pointers must not be null. A credit counts as a negative balance and lowers the total: 5,000
// owed and a credit of 2,000 give 3,000, with both patients counted.
ArrearsTotals ArrearsTotalsOf(const QList<const ArrearsRow*>& rows) {
  ArrearsTotals totals;
  totals.patients = static_cast<int>(rows.size());
  for (const ArrearsRow* row : rows) {
    totals.balance += row->figures.balance;
    for (int age = 0; age < kAgeCount; ++age) totals.ages[age] += row->figures.ages[age];
  }
  return totals;
}

QList<ColumnSpec> ArrearsColumns() {
  return {
      TextColumn("patientId", "PAT_ID", 0, true),
      TextColumn("patientCode", "利用者コード", 10),
      TextColumn("patientName", "利用者氏名", 12.58),
      TextColumn("kana", "ふりがな", 15.5),
      MoneyColumn("balance", "残高"),
      MoneyColumn("thisMonth", "当月"),
      MoneyColumn("oneMonthAgo", "1か月前"),
      MoneyColumn("twoMonthsAgo", "2か月前"),
      MoneyColumn("threeOrMoreMonthsAgo", "3か月以上前"),
      TextColumn("lastPaymentDate", "最終入金日", 10),
      MoneyColumn("lastPayment", "最終入金額"),
  };
}

void ArrearsListModel::showAges(int row, const BalanceAges& ages) {
  for (int age = 0; age < kAgeCount; ++age) show(row, ageColumn(age), ages[age].toPlainText());
}

void ArrearsListModel::showRecord(int row) {
  // A record is either the totals or a patient. The totals row leaves the ID, ふりがな and last
  // payment cells unset, as they have no sum.
  if (const auto* totals = std::get_if<ArrearsTotals>(&record(row))) {
    show(row, ArrearsColumn::PatientCode, "合計");
    show(row, ArrearsColumn::PatientName, QString::number(totals->patients) + "名");
    show(row, ArrearsColumn::Balance, totals->balance.toPlainText());
    showAges(row, totals->ages);
    return;
  }
  const ArrearsRow& patient = std::get<ArrearsRow>(record(row));
  const PatientArrears& figures = patient.figures;
  show(row, ArrearsColumn::PatientId, QString::number(figures.patientId));
  show(row, ArrearsColumn::PatientCode, patient.code);
  show(row, ArrearsColumn::PatientName, patient.name);
  show(row, ArrearsColumn::Kana, patient.kana);
  show(row, ArrearsColumn::Balance, figures.balance.toPlainText());
  // A credit has no ages: its cells stay empty rather than showing zeros.
  if (figures.balance > Money()) showAges(row, figures.ages);
  // Without a payment both cells stay empty, so the date is never formatted on its own.
  if (figures.lastPaymentAmount) {
    show(row, ArrearsColumn::LastPaymentDate, figures.lastPaymentDate.toString("yyyy/MM/dd"));
    show(row, ArrearsColumn::LastPayment, figures.lastPaymentAmount->toPlainText());
  }
}

QList<ColumnSpec> SummaryColumns() {
  return {
      TextColumn("month", "請求年月", 10),
      MoneyColumn("billedCare", "請求額(介護)"),
      MoneyColumn("billedSelfPay", "請求額(自費)"),
      MoneyColumn("billedOther", "請求額(その他)"),
      MoneyColumn("billed", "請求額計"),
      MoneyColumn("paid", "入金額"),
      MoneyColumn("outstanding", "月末未収残高"),
      MoneyColumn("credits", "過入金"),
      CountColumn("debtors", "未収の利用者数"),
  };
}

// An empty list still gives a totals row. Outstanding balances, credits and debtor counts are not
// added, because they describe a month's end: 10,000 left unpaid over three months stands in each
// of them and would add up to 30,000.
void SummaryListModel::setMonths(const QList<MonthFigures>& months) {
  std::vector<SummaryRow> rows;
  SummaryRow totals;
  totals.totals = true;
  for (const MonthFigures& m : months) {
    rows.push_back({.figures = m});
    totals.figures.billedCare += m.billedCare;
    totals.figures.billedSelfPay += m.billedSelfPay;
    totals.figures.billedOther += m.billedOther;
    totals.figures.billedTotal += m.billedTotal;
    totals.figures.paid += m.paid;
  }
  rows.push_back(totals);
  setRecords(std::move(rows));
}

void SummaryListModel::showRecord(int row) {
  const SummaryRow& line = record(row);
  const MonthFigures& m = line.figures;
  // The totals row has no month of its own, so the flag is tested before the month is formatted.
  show(row, SummaryColumn::Month, line.totals ? QString("合計") : EraMonthText(m.month));
  show(row, SummaryColumn::BilledCare, m.billedCare.toPlainText());
  show(row, SummaryColumn::BilledSelfPay, m.billedSelfPay.toPlainText());
  show(row, SummaryColumn::BilledOther, m.billedOther.toPlainText());
  show(row, SummaryColumn::Billed, m.billedTotal.toPlainText());
  show(row, SummaryColumn::Paid, m.paid.toPlainText());
  // Leaves the three month-end cells of the totals row empty, since setMonths does not sum them.
  if (line.totals) return;
  show(row, SummaryColumn::Outstanding, m.outstanding.toPlainText());
  show(row, SummaryColumn::Credits, m.credits.toPlainText());
  show(row, SummaryColumn::Debtors, QString::number(m.debtors));
}
