/*
 * Describes the patient columns of a list, fills them for one patient and tests a patient against
 * two text filters. PatientColumns must list its specs in the order of the PatientColumn enum,
 * because ShowPatientCells uses the enum value as the offset of the cell. The filter object checks
 * its patterns once when it is built, and passes() then tests one patient at a time.
 */
#include "screens/common/patient_text.h"

#include "core/patient_names.h"
#include "core/pattern.h"
#include "grid/list_grid_model.h"

QList<ColumnSpec> PatientColumns() {
  return {
      TextColumn("patientId", "PAT_ID", 0, true),
      TextColumn("patientCode", "利用者コード", 10, false),
      TextColumn("patientName", "利用者氏名", 12.58, false),
      TextColumn("familyName", "利用者氏名", 0, true),
      TextColumn("firstName", "", 0, true),
      TextColumn("kana", "ふりがな", 15.5, false),
      TextColumn("familyKana", "ふりがな", 0, true),
      TextColumn("firstKana", "", 0, true),
      TextColumn("sex", "性別", 3.75, false),
      TextColumn("birthday", "生年月日", 0, false),
      TextColumn("", "年齢", 3.75, true),
  };
}

void ShowPatientCells(ListGridModel& model, int row, int firstColumn, const PatientRecord& patient) {
  const auto show = [&](PatientColumn column, const QVariant& value) {
    // The row changes from counting from 1 to counting from 0. With row 1 and firstColumn 2, the
    // sex (enum value 8) goes to model cell (0, 10).
    model.setCell(row - 1, firstColumn + static_cast<int>(column), value);
  };
  show(PatientColumn::Id, QString::number(patient.id));
  show(PatientColumn::Code, patient.code);
  show(PatientColumn::Name, PatientFullName(patient.familyName, patient.firstName));
  show(PatientColumn::FamilyName, patient.familyName);
  show(PatientColumn::FirstName, patient.firstName);
  show(PatientColumn::Kana, patient.kana());
  show(PatientColumn::FamilyKana, patient.familyKana);
  show(PatientColumn::FirstKana, patient.firstKana);
  show(PatientColumn::Sex, PatientSexText(patient.sexCode));
  // Without a valid birthday the cell is left untouched, and the age cell is not written here at
  // all.
  if (patient.birthday.isValid()) show(PatientColumn::Birthday, patient.birthday);
}

PatientListFilter::PatientListFilter(const QString& codeFilter, const QString& kanaFilter)
    : codeFilter_(codeFilter), kanaFilter_(kanaFilter) {
  // A malformed filter stops the load before any row is shown.
  CheckPattern("*" + codeFilter + "*");
  CheckPattern("*" + kanaFilter + "*");
}

bool PatientListFilter::passes(const PatientRecord& patient) const {
  return PassesPatientFilters(patient.code, patient.kana(), codeFilter_, kanaFilter_);
}
