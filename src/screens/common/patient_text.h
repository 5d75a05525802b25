#pragma once
// How the list screens show a patient read from the billing product.

#include <QList>
#include <QString>

#include "core/patient_names.h"
#include "grid/list_grid.h"
#include "ledger/patients/patients.h"

class ListGridModel;

// The patient columns a patient list shows, in their order: the ID (hidden),
// the code, the full name and the kana each followed by their two hidden
// parts, the sex, the birthday and the age (hidden).  None takes typing.
enum class PatientColumn {
  Id,
  Code,
  Name,
  FamilyName,
  FirstName,
  Kana,
  FamilyKana,
  FirstKana,
  Sex,
  Birthday,
  Age,
};
inline constexpr int kPatientColumnCount = static_cast<int>(PatientColumn::Age) + 1;

QList<ColumnSpec> PatientColumns();

// Writes the patient into the row's patient columns, which start at the
// model's column `firstColumn` (from 0).  `row` counts from 1, as the grid's.
void ShowPatientCells(ListGridModel& model, int row, int firstColumn, const PatientRecord& patient);

// A list's two filters: the kana and the patient code each contain the text
// typed for them (a pattern).
class PatientListFilter {
 public:
  // Throws PatternError when either filter is not a valid pattern.
  PatientListFilter(const QString& codeFilter, const QString& kanaFilter);
  bool passes(const PatientRecord& patient) const;

 private:
  QString codeFilter_;
  QString kanaFilter_;
};

