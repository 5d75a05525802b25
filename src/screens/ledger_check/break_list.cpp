/*
 * Turns each break of the ledger's rules into a row of text cells. The static column list gives
 * the grid its headings, and showRecord fills one row from its record, passing the date and
 * amounts through the helpers. Values that are absent leave their cells blank.
 */
#include "screens/ledger_check/break_list.h"

#include "core/billing_month.h"
#include "core/patient_names.h"

namespace {

// The month a break belongs to: era month text, or the whole date for a row
// off a month's first day.
QString monthText(const QDate& date) {
  if (date.day() != 1) return date.toString("yyyy/MM/dd");
  return EraMonthText(date);
}

// No amount gives empty text, which keeps it apart from an amount of zero.
QString amountText(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

}  // namespace

// Listed in the order of BreakColumn; keep the two in step.
QList<ColumnSpec> BreakListModel::columns() {
  return {
      TextColumn("patientId", "利用者ID", 0, true),
      TextColumn("patientCode", "利用者コード", 10),
      TextColumn("patientName", "氏名", 14),
      TextColumn("month", "請求年月", 12),
      TextColumn("rule", "規則", 4),
      TextColumn("ruleText", "内容", 30),
      MoneyColumn("stored", "記録値"),
      MoneyColumn("expected", "正しい値"),
  };
}

void BreakListModel::showRecord(int row) {
  const BreakListRow& line = record(row);
  const LedgerBreak& b = line.ledgerBreak;
  show(row, BreakColumn::PatientId, QString::number(b.patientId));
  if (line.patient) {
    show(row, BreakColumn::PatientCode, line.patient->code);
    show(row, BreakColumn::PatientName,
         PatientFullName(line.patient->familyName, line.patient->firstName));
  }
  show(row, BreakColumn::Month, monthText(b.claimDate));
  show(row, BreakColumn::Rule, QString::number(static_cast<int>(b.rule)));
  show(row, BreakColumn::RuleText, LedgerRuleText(b.rule));
  show(row, BreakColumn::Stored, amountText(b.stored));
  show(row, BreakColumn::Expected, amountText(b.expected));
}
