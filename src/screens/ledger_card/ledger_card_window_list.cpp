// Reading the card and showing it: the head, the months of the period with
// their totals and marks, and the selected month's rows.

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "db/database.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/common/month_field.h"
#include "screens/common/patient_text.h"
#include "screens/ledger_card/ledger_card_window.h"
#include "ledger/ledger_card/ledger_card.h"

void LedgerCardWindow::setupListColumns() {
  list_->setColumns(CardMonthListModel::columns());
  detailList_->setColumns(CardBilledListModel::columns());
  paymentList_->setColumns(CardPaidListModel::columns());
  historyList_->setColumns(CardHistoryListModel::columns());
  // The selection model counts rows from 0 and the list's rows count from 1, hence the + 1. With
  // no current row the index is invalid and its row is -1, which arrives as 0, the same value
  // fillMonths passes when it has no month to show.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { showDetailOfRow(current.row() + 1); });
}

// The period fields are checked first, so a mistyped month stops here before the database is
// opened. The patient's id is stored by readCard on success, which is what lets ShowPeriod read
// the same patient again later.
bool LedgerCardWindow::LoadCard(std::int32_t patientId) {
  const std::optional<CardPeriod> period = readPeriod();
  if (!period || !readCard(patientId)) return false;
  showHead();
  fillMonths(*period);
  fillHistory(*period);
  list_->setFocus();
  return true;
}

void LedgerCardWindow::ShowPeriod() {
  const std::optional<CardPeriod> period = readPeriod();
  if (!period || !readCard(patientId_)) return;
  showHead();
  fillMonths(*period);
  fillHistory(*period);
}

// Each end empty (open) or a month in any form the month fields read; the
// start not after the end.
std::optional<CardPeriod> LedgerCardWindow::readPeriod() {
  CardPeriod period;
  // Each field is paired with the end of the period it fills. The loop stops at the first field
  // that can't be read, so a message concerns one field, and that field gets the focus.
  for (const auto& [box, end] : {std::pair{fromField_, &period.from}, std::pair{toField_, &period.to}}) {
    if (box->text().trimmed().isEmpty()) continue;
    const std::optional<QDate> date = ParseDateText(box->text());
    if (!date) {
      WarnNotAMonth(this);
      box->setFocus();
      return std::nullopt;
    }
    // The field is rewritten as era month text, so the user sees how the entry was understood.
    // This happens field by field: the start may already be rewritten when the end is refused.
    box->setText(EraMonthText(*date));
    *end = MonthStart(*date);
  }
  // Equal ends pass, so a period may be a single month. An open end can't be out of order, so the
  // check needs both.
  if (period.from && period.to && *period.from > *period.to) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, "開始月が終了月より後になっています。", this);
    fromField_->setFocus();
    return std::nullopt;
  }
  return period;
}

// Everything is read before anything is shown, in one snapshot: a failure
// leaves the card as it was.
bool LedgerCardWindow::readCard(std::int32_t patientId) {
  // The results go into locals and reach the members after the try block, so an exception from
  // either read leaves the shown card and its patient id untouched.
  LedgerCard card;
  QList<ChangeEntry> history;
  try {
    // Declared inside the try block, so it is gone before the catch body opens its message box.
    BusyCursor busy;
    std::unique_ptr<Db> db = OpenWorkDatabase();
    card = ReadLedgerCard(*db, patientId);
    // The patient's history is read without dates here; fillHistory picks out the period's
    // entries.
    history = ReadChanges(*db, ChangeFilter{{patientId}, QDate(), QDate()});
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "元帳を読み込めませんでした。\r\n" + FailureReason(error), this);
    return false;
  }
  patientId_ = patientId;
  rows_ = std::move(card.rows);
  // The months refer to their billed and paid rows by index into rows_, so months_ must be rebuilt
  // whenever rows_ is replaced.
  months_ = CardMonths(rows_);
  breakNotes_ = std::move(card.breakNotes);
  history_ = std::move(history);
  return true;
}

// A patient who was not found has a blank name, and the title then gives the id so that the card
// can still be told apart.
void LedgerCardWindow::showHead() {
  const CardPatient& patient = rows_.patient;
  const QString name = PatientFullName(patient.familyName, patient.firstName);
  codeField_->setText(patient.code);
  nameField_->setText(patient.found ? name : QString());
  kanaField_->setText(patient.familyKana + patient.firstKana);
  sexField_->setText(PatientSexText(patient.sexCode));
  birthdayField_->setText(patient.birthday.isValid() ? patient.birthday.toString("yyyy/MM/dd")
                                                     : QString());
  if (patient.found)
    setWindowTitle("利用者別元帳 " + patient.code + " " + name);
  else
    setWindowTitle("利用者別元帳 (利用者ID " + QString::number(patient.id) + ")");
}

void LedgerCardWindow::fillMonths(const CardPeriod& period) {
  // Kept for PrintCard, so that the paper names the period the list was filled with and not what
  // has been typed into the fields since.
  shownPeriod_ = period;
  std::vector<CardListRow> lines;
  std::vector<const CardMonth*> shown;
  int marked = 0;
  for (const CardMonth& month : months_) {
    if (!period.contains(month.claimDate)) continue;
    shown.push_back(&month);
    const QStringList notes = breakNotes_.value(month.claimDate);
    // Counts months, not notes: a month that breaks two rules adds 1.
    if (!notes.isEmpty()) ++marked;
    lines.push_back(CardMonthLine{month, notes});
  }
  // The totals go last, which keeps the months at rows 1 to shown.size(). With 12 months the
  // totals are row 13 and the newest month, selected below, is row 12. PrintCard also relies on
  // the last row being the totals.
  if (!shown.empty()) lines.push_back(TotalsOf(shown));
  {
    RedrawOff redrawOff(*list_);
    model_->setRecords(std::move(lines));
  }

  QString status;
  if (months_.empty())
    status = "この利用者の元帳の記録はありません。";
  else if (shown.empty())
    status = "この期間の記録はありません。";
  else
    status = QString("%1か月を表示しています。").arg(shown.size());
  if (marked > 0) status += QString("記録の食い違いが%1か月にあります。").arg(marked);
  statusLabel_->setText(status);

  // The newest month selected and in view.
  if (shown.empty())
    showDetailOfRow(0);
  else
    list_->setActiveCell(CardMonthListModel::gridColumn(CardMonthColumn::ClaimMonth),
                         static_cast<int>(shown.size()));
  // The selection model reports a change of row only when the row differs. After a reload the same
  // row number may be current over other records, so the details are refreshed directly.
  showDetailOfRow(list_->activeRow());
}

// The month's seikyu rows as stored, cancelling rows of a re-import
// included, and its payments; nothing for the totals row.
void LedgerCardWindow::showDetailOfRow(int row) {
  const CardMonthLine* line = model_->monthOfRow(row);
  detailLabel_->setText(line ? "請求明細(&D) " + CardMonthText(line->month.claimDate)
                             : "請求明細(&D)");

  std::vector<CardBilledRow> billed;
  std::vector<CardPaidRow> paid;
  if (line) {
    for (std::size_t index : line->month.billedRows) billed.push_back(rows_.billed[index]);
    for (std::size_t index : line->month.paidRows) paid.push_back(rows_.paid[index]);
  }
  RedrawOff detailOff(*detailList_);
  RedrawOff paidOff(*paymentList_);
  detailModel_->setRecords(std::move(billed));
  paymentModel_->setRecords(std::move(paid));
}

// The changes of the period's billing months, the newest last and selected
// as on the months list.
void LedgerCardWindow::fillHistory(const CardPeriod& period) {
  std::vector<ChangeEntry> shown;
  // An entry without a valid billing month can't be placed in a period, so it is shown whatever
  // the period is.
  for (const ChangeEntry& entry : std::as_const(history_))
    if (!entry.billingMonth.isValid() || period.contains(entry.billingMonth)) shown.push_back(entry);
  // Taken before the vector is moved into the model, after which its size can't be relied on. As
  // rows count from 1, it is also the number of the last row.
  const int count = static_cast<int>(shown.size());
  {
    RedrawOff redrawOff(*historyList_);
    historyModel_->setRecords(std::move(shown));
  }
  if (count > 0)
    historyList_->setActiveCell(CardHistoryListModel::gridColumn(CardHistoryColumn::ChangedAt), count);
}
