// The arrears list: the patients whose balance at the month's end is above 0
// (and, on request, below it), their balance by age, the last payment, the
// filters and the totals row.

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <vector>

#include "db/database.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "core/pattern.h"
#include "ledger/patients/patients.h"
#include "screens/arrears/arrears_window.h"
#include "screens/common/load_error.h"
#include "screens/common/patient_text.h"

void ArrearsWindow::setupListColumns() { list_->setColumns(ArrearsColumns()); }

QList<ArrearsRow> ArrearsWindow::readArrearsRows(Db& db, const QDate& month) const {
  QHash<std::int32_t, PatientArrears> arrears;
  for (const PatientArrears& patient : ReadArrears(db, month)) arrears.insert(patient.patientId, patient);

  // Every patient of the billing product, in the lists' kana order: a
  // patient who is no longer shown on the balance list may still owe.
  QList<ArrearsRow> rows;
  for (const PatientRecord& patient : ReadPatients(db, PatientScope::All)) {
    const auto found = arrears.constFind(patient.id);
    if (found == arrears.cend()) continue;
    rows.append({.figures = found.value(),
                 .code = patient.code,
                 .name = PatientFullName(patient.familyName, patient.firstName),
                 .kana = patient.kana()});
  }
  return rows;
}

// Debtors whose oldest part is at least the chosen age; credits only when
// the box asks for them, whatever the age.  Throws PatternError.
bool ArrearsWindow::rowPassesFilters(const ArrearsRow& row) const {
  if (!PassesPatientFilters(row.code, row.kana, patientCodeFilter()->text(), kanaFilter()->text())) return false;
  if (row.figures.balance < Money()) return creditBox_->isChecked();
  const std::optional<Age> oldest = OldestAge(row.figures.ages);
  return oldest && static_cast<int>(*oldest) >= ageBox_->currentIndex();
}

void ArrearsWindow::ShowFilteredRows() {
  QList<const ArrearsRow*> shown;
  try {
    for (const ArrearsRow& row : std::as_const(rows_)) {
      if (rowPassesFilters(row)) shown << &row;
    }
  } catch (const PatternError& error) {
    // The same report as the balance list's; the rows shown stay.
    statusLabel_->setText(LoadErrorText(LoadErrorOf(error)));
    return;
  }
  std::vector<ArrearsListRow> listRows;
  if (!shown.isEmpty()) {
    for (const ArrearsRow* row : std::as_const(shown)) listRows.push_back(*row);
    listRows.push_back(ArrearsTotalsOf(shown));
  }
  {
    RedrawOff redrawOff(*list_);
    model_->setRecords(std::move(listRows));
  }
  showStatus(shown);
}

// A line under the filters: what the list holds, or why it is empty, after
// the month's end ("令和8年11月末"), which print writes as paper does.
void ArrearsWindow::showStatus(const QList<const ArrearsRow*>& shown) {
  statusAfterMonthEnd_ = statusAfterMonthEnd(shown);
  statusLabel_->setText(EraMonthText(listMonth_) + "末" + statusAfterMonthEnd_);
}

QString ArrearsWindow::statusAfterMonthEnd(const QList<const ArrearsRow*>& shown) const {
  if (rows_.isEmpty()) return "の未収金・過入金はありません。";
  if (shown.isEmpty()) return ": 条件に合う利用者はいません。";
  int debtors = 0, creditors = 0;
  Money owed, credit;
  for (const ArrearsRow* row : shown) {
    if (row->figures.balance > Money()) {
      ++debtors;
      owed += row->figures.balance;
    } else {
      ++creditors;
      credit += row->figures.balance;
    }
  }
  QString text = ": 未収 " + QString::number(debtors) + "名 " + YenText(owed);
  if (creditors > 0)
    text += "、過入金 " + QString::number(creditors) + "名 " + YenText(credit);
  return text;
}

std::optional<std::int32_t> ArrearsWindow::PatientOfRow(int row) const {
  if (row < 1 || row > model_->recordCount()) return std::nullopt;
  const auto* patient = std::get_if<ArrearsRow>(&model_->record(row));
  if (!patient) return std::nullopt;
  return patient->figures.patientId;
}
