/*
 * Turns each transfer record into the texts of one list row. showRecord fills the cells from the
 * matching's proposal and ends with showAction, which can also run alone when only the choices
 * kept in the record have changed. The tick is not part of the record: it lives in its cell as "1"
 * or "0", where isTicked reads it back.
 */
#include "screens/transfers/transfer_list.h"

#include "core/patient_names.h"

// The columns stand in the order of TransferColumn, so a new one needs the same place in both.
QList<ColumnSpec> TransferListModel::columns() {
  ColumnSpec tick = TextColumn("tick", "取込", 4, false, false);
  tick.kind = CellKind::Check;
  return {
      tick,
      TextColumn("action", "処理", 10),
      TextColumn("line", "行", 4),
      TextColumn("date", "勘定日", 10),
      MoneyColumn("amount", "金額"),
      TextColumn("payer", "振込依頼人", 20),
      TextColumn("patientCode", "利用者コード", 8),
      TextColumn("patientName", "利用者氏名", 12),
      TextColumn("reason", "理由", 24),
      MoneyColumn("owed", "残高"),
  };
}

bool TransferListModel::isTicked(int row) const { return text(row, TransferColumn::Tick) == "1"; }

void TransferListModel::setTicked(int row, bool ticked) {
  show(row, TransferColumn::Tick, ticked ? "1" : "0");
}

void TransferListModel::showRecord(int row) {
  const TransferProposal& p = record(row).proposal;
  // Showing a record again puts the tick back to what the proposal says, dropping a tick changed
  // since.
  setTicked(row, p.action == TransferAction::Import);
  show(row, TransferColumn::Line, QString::number(p.transfer.line));
  show(row, TransferColumn::Date, p.transfer.date.toString("yyyy/MM/dd"));
  show(row, TransferColumn::Amount, p.transfer.amount.toPlainText());
  show(row, TransferColumn::Payer, p.transfer.payerName);
  show(row, TransferColumn::Reason, p.reason);
  if (p.patient) {
    show(row, TransferColumn::PatientCode, p.patient->code);
    show(row, TransferColumn::PatientName, PatientFullName(p.patient->familyName, p.patient->firstName));
    show(row, TransferColumn::Owed, p.patient->owed.toPlainText());
  } else {
    show(row, TransferColumn::PatientCode, QString());
    show(row, TransferColumn::PatientName, QString());
    show(row, TransferColumn::Owed, QString());
  }
  showAction(row);
}

void TransferListModel::showAction(int row) {
  const TransferLine& line = record(row);
  QString text = TransferActionText(line.proposal.action);
  // An unset choice adds nothing; true together with remember makes the text end in （加算）・名義登録.
  if (line.adding) text += *line.adding ? "（加算）" : "（置換）";
  if (line.remember) text += "・名義登録";
  show(row, TransferColumn::Action, text);
}
