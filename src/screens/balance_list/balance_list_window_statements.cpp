// The statements screen opened from the list: for the current row's patient
// or for every patient the list shows now (its filters and zero-row box
// applied), of the list's billing month.

#include "grid/list_grid.h"
#include "screens/balance_list/balance_list_model.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/statements/statements_dialog.h"

void BalanceListWindow::OpenStatements(bool currentRowOnly) {
  ListedPatients patients;
  ListGrid& grid = *list_;
  for (int row = 1; row <= grid.maxRows(); ++row) {
    grid.setRow(row);
    if (!grid.rowHidden()) patients.shown << model_->record(row).patient.id;
  }
  const int current = grid.activeRow();
  if (current >= 1 && current <= grid.maxRows()) {
    grid.setRow(current);
    if (!grid.rowHidden()) {
      const PatientRecord& patient = model_->record(current).patient;
      patients.current = patient.id;
      patients.currentName = PatientFullName(patient.familyName, patient.firstName);
    }
  }
  StatementsDialog screen(ListMonth(), patients, currentRowOnly, this);
  screen.exec();
}
