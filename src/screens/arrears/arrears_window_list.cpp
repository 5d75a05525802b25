// The arrears list: the patients whose balance at the month's end is above 0
// (and, on request, below it), their balance by age, the last payment, the
// filters and the totals row.

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/list_grid_model.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "core/pattern.h"
#include "ledger/patients/patients.h"
#include "screens/arrears/arrears_window.h"
#include "screens/common/load_error.h"
#include "screens/common/patient_text.h"

namespace {

// The columns of the ages, from this month's bills to the oldest.
const char* const kAgeColumns[kAgeCount] = {"AGE0", "AGE1", "AGE2", "AGE3"};

}  // namespace

void ArrearsWindow::setupListColumns() {
  const QList<ColumnSpec> columns = {
      TextColumn("PAT_ID", "PAT_ID", 0, true),
      TextColumn("PAT_CD", "利用者コード", 10),
      TextColumn("PAT_NAME", "利用者氏名", 12.58),
      TextColumn("PAT_KANA", "ふりがな", 15.5),
      MoneyColumn("ZANDAKA", "残高"),
      MoneyColumn(kAgeColumns[0], "当月"),
      MoneyColumn(kAgeColumns[1], "1か月前"),
      MoneyColumn(kAgeColumns[2], "2か月前"),
      MoneyColumn(kAgeColumns[3], "3か月以上前"),
      TextColumn("LAST_DATE", "最終入金日", 10),
      MoneyColumn("LAST_NYUKIN", "最終入金額"),
  };
  list_->setColumns(columns);
}

QList<ArrearsWindow::ArrearsRow> ArrearsWindow::readArrearsRows(Db& db, const QDate& month) const {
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
  {
    RedrawOff redrawOff(*list_);
    list_->setMaxRows(0);
    if (!shown.isEmpty()) {
      list_->setMaxRows(shown.size() + 1);
      for (int i = 0; i < shown.size(); ++i) fillArrearsRow(i + 1, *shown[i]);
      fillTotalsRow(shown.size() + 1, shown);
    }
  }
  showStatus(shown);
}

void ArrearsWindow::fillArrearsRow(int gridRow, const ArrearsRow& row) {
  ListGrid& grid = *list_;
  const PatientArrears& figures = row.figures;
  SetCellTextByID(grid, "PAT_ID", gridRow, QString::number(figures.patientId));
  SetCellTextByID(grid, "PAT_CD", gridRow, row.code);
  SetCellTextByID(grid, "PAT_NAME", gridRow, row.name);
  SetCellTextByID(grid, "PAT_KANA", gridRow, row.kana);
  SetCellTextByID(grid, "ZANDAKA", gridRow, figures.balance.toPlainText());
  // A credit has no ages: its cells stay empty rather than showing zeros.
  if (figures.balance > Money()) {
    for (int age = 0; age < kAgeCount; ++age)
      SetCellTextByID(grid, kAgeColumns[age], gridRow, figures.ages[age].toPlainText());
  }
  if (figures.lastPaymentAmount) {
    SetCellTextByID(grid, "LAST_DATE", gridRow, figures.lastPaymentDate.toString("yyyy/MM/dd"));
    SetCellTextByID(grid, "LAST_NYUKIN", gridRow, figures.lastPaymentAmount->toPlainText());
  }
}

void ArrearsWindow::fillTotalsRow(int gridRow, const QList<const ArrearsRow*>& shown) {
  Money balance;
  BalanceAges ages{};
  for (const ArrearsRow* row : shown) {
    balance += row->figures.balance;
    for (int age = 0; age < kAgeCount; ++age) ages[age] += row->figures.ages[age];
  }
  ListGrid& grid = *list_;
  SetCellTextByID(grid, "PAT_CD", gridRow, "合計");
  SetCellTextByID(grid, "PAT_NAME", gridRow, QString::number(shown.size()) + "名");
  SetCellTextByID(grid, "ZANDAKA", gridRow, balance.toPlainText());
  for (int age = 0; age < kAgeCount; ++age)
    SetCellTextByID(grid, kAgeColumns[age], gridRow, ages[age].toPlainText());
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
  const QString id = GetCellTextByID(*list_, "PAT_ID", row);
  if (id.isEmpty()) return std::nullopt;
  return id.toInt();
}
