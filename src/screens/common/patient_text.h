#pragma once
// How the list screens show a patient read from the billing product.

#include <QList>
#include <QString>

#include "core/patient_names.h"
#include "grid/list_grid.h"

// The patient columns a patient list shows, in their order: the ID (hidden),
// the code, the full name and the kana each followed by their two hidden
// parts, the sex, the birthday and the age (hidden).  None takes typing.
QList<ColumnSpec> PatientColumns();

// Fills in the shown name, sex and kana of rows loaded into the patient
// columns, and tests them against a list's two filters: the kana and the
// patient code each contain the text typed for them (a pattern).
class PatientRowCompleter {
 public:
  // Throws PatternError when either filter is not a valid pattern.
  PatientRowCompleter(ListGrid& grid, const QString& codeFilter, const QString& kanaFilter);

  // Writes the row's full name, sex text and kana; true when its kana and its
  // code pass both filters.
  bool completeRow(int row) const;

 private:
  ListGrid& grid_;
  int familyKanaCol_;
  int firstKanaCol_;
  int codeCol_;
  int familyNameCol_;
  int firstNameCol_;
  int nameCol_;
  int sexCol_;
  int kanaCol_;
  QString codeFilter_;
  QString kanaFilter_;
};
