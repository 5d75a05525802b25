#include "screens/common/patient_text.h"

#include "core/pattern.h"

QList<ColumnSpec> PatientColumns() {
  return {
      TextColumn("PAT_ID", "PAT_ID", 0, true),
      TextColumn("PAT_CD", "利用者コード", 10, false),
      TextColumn("PAT_NAME", "利用者氏名", 12.58, false),
      TextColumn("PAT_FAMILY_NAME", "利用者氏名", 0, true),
      TextColumn("PAT_FIRST_NAME", "", 0, true),
      TextColumn("PAT_KANA", "ふりがな", 15.5, false),
      TextColumn("PAT_FAMILY_KANA", "ふりがな", 0, true),
      TextColumn("PAT_FIRST_KANA", "", 0, true),
      TextColumn("PAT_SEX", "性別", 3.75, false),
      TextColumn("PAT_BIRTHDAY", "生年月日", 0, false),
      TextColumn("", "年齢", 3.75, true),
  };
}

PatientRowCompleter::PatientRowCompleter(ListGrid& grid, const QString& codeFilter,
                                         const QString& kanaFilter)
    : grid_(grid),
      familyKanaCol_(grid.colFromId("PAT_FAMILY_KANA")),
      firstKanaCol_(grid.colFromId("PAT_FIRST_KANA")),
      codeCol_(grid.colFromId("PAT_CD")),
      familyNameCol_(grid.colFromId("PAT_FAMILY_NAME")),
      firstNameCol_(grid.colFromId("PAT_FIRST_NAME")),
      nameCol_(grid.colFromId("PAT_NAME")),
      sexCol_(grid.colFromId("PAT_SEX")),
      kanaCol_(grid.colFromId("PAT_KANA")),
      codeFilter_(codeFilter),
      kanaFilter_(kanaFilter) {
  // A malformed filter stops the load before any row is completed.
  CheckPattern("*" + codeFilter + "*");
  CheckPattern("*" + kanaFilter + "*");
}

bool PatientRowCompleter::completeRow(int row) const {
  grid_.setCellValue(nameCol_, row,
                     PatientFullName(grid_.cellText(familyNameCol_, row),
                                     grid_.cellText(firstNameCol_, row)));
  grid_.setCellValue(sexCol_, row, PatientSexText(grid_.cellText(sexCol_, row)));
  const QString kana = grid_.cellText(familyKanaCol_, row) + grid_.cellText(firstKanaCol_, row);
  grid_.setCellValue(kanaCol_, row, kana);
  return PassesPatientFilters(grid_.cellText(codeCol_, row), kana, codeFilter_, kanaFilter_);
}
