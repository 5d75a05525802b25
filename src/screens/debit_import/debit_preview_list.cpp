/*
 * Builds the preview list's columns and lines and writes each line's texts into the grid cells.
 * linesOf wraps the preview rows, showRecord then fills the cells of one row from its record, and
 * showAction rewrites the action cell alone, so it can be called again once the line's adding
 * choice has changed. The tick lives only in its cell, as "1" or "0".
 */
#include "screens/debit_import/debit_preview_list.h"

#include "core/patient_names.h"

namespace {

// The file's amounts take ten digits.
constexpr Money kLargestDebit = Money::fromYen(9'999'999'999LL);

// A missing amount gives an empty cell, which keeps "no figure" apart from an amount that is
// there.
QString textOf(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

}  // namespace

// Cells are addressed through DebitPreviewColumn, so the thirteen entries must stay in the order
// of that enum.
QList<ColumnSpec> DebitPreviewListModel::columns() {
  ColumnSpec tick = TextColumn("tick", "取込", 4, false, false);
  tick.kind = CellKind::Check;
  ColumnSpec amount = MoneyColumn("debitAmount", "引落金額");
  amount.limit = kLargestDebit;
  return {
      tick,
      TextColumn("action", "処理", 14),
      TextColumn("recordNumber", "行", 4),
      TextColumn("customerNumber", "顧客番号", 21),
      TextColumn("patientId", "PAT_ID", 0, true),
      TextColumn("patientCode", "利用者コード", 8),
      TextColumn("patientName", "利用者氏名", 12.58),
      TextColumn("holderName", "預金者名", 15),
      amount,
      TextColumn("result", "結果", 16),
      MoneyColumn("balance", "当月残高"),
      MoneyColumn("paid", "入金済額"),
      TextColumn("remarks", "備考", 16),
  };
}

std::vector<DebitPreviewLine> DebitPreviewListModel::linesOf(const QList<DebitPreviewRow>& rows) {
  std::vector<DebitPreviewLine> lines;
  lines.reserve(rows.size());
  // Every line starts without an adding choice.
  for (int i = 0; i < rows.size(); ++i) lines.push_back({.recordIndex = i, .preview = rows[i], .adding = std::nullopt});
  return lines;
}

bool DebitPreviewListModel::isTicked(int row) const {
  return text(row, DebitPreviewColumn::Tick) == "1";
}

void DebitPreviewListModel::setTicked(int row, bool ticked) {
  show(row, DebitPreviewColumn::Tick, ticked ? "1" : "0");
}

void DebitPreviewListModel::showRecord(int row) {
  const DebitPreviewRow& preview = record(row).preview;
  const DebitRecord& debit = preview.record;
  // Only rows whose action is Import start ticked; any other action starts at "0".
  setTicked(row, preview.action == DebitAction::Import);
  show(row, DebitPreviewColumn::RecordNumber, QString::number(debit.recordNumber));
  show(row, DebitPreviewColumn::CustomerNumber, debit.customerNumber);
  show(row, DebitPreviewColumn::HolderName, debit.holderName);
  show(row, DebitPreviewColumn::DebitAmount, debit.amount.toPlainText());
  show(row, DebitPreviewColumn::Result, QString(debit.resultCode) + " " + DebitResultText(debit.resultCode));
  show(row, DebitPreviewColumn::Remarks, preview.reason);
  // Without a patient these five cells are not written.
  if (const std::optional<DebitPatientState>& patient = preview.patient) {
    show(row, DebitPreviewColumn::PatientId, QString::number(patient->patientId));
    show(row, DebitPreviewColumn::PatientCode, patient->code);
    show(row, DebitPreviewColumn::PatientName, PatientFullName(patient->familyName, patient->firstName));
    show(row, DebitPreviewColumn::Balance, textOf(patient->balance));
    show(row, DebitPreviewColumn::Paid, textOf(patient->paid));
  }
  showAction(row);
}

void DebitPreviewListModel::showAction(int row) {
  const DebitPreviewLine& line = record(row);
  QString text = DebitActionText(line.preview.action);
  // Tests whether a choice exists, then its value: nullopt adds no suffix, true adds （加算）, false
  // adds （置換）.
  if (line.adding) text += *line.adding ? "（加算）" : "（置換）";
  show(row, DebitPreviewColumn::Action, text);
}
