#pragma once
// A patient's name, sex and kana as the lists and documents show them, and
// the lists' two patient filters.

#include <QString>

// Family name, one full-width space, given name.
QString PatientFullName(const QString& familyName, const QString& firstName);

// "男" for the sex code 1, "女" for 2, "" for anything else; the code is read
// as the number at the start of its text (none counts as 0).
QString PatientSexText(const QString& code);

// The lists' two filters: the patient code and the kana each contain the
// text typed for them (a pattern).  Both are always tested, so a malformed
// code filter is reported whatever the kana.  Throws PatternError for a
// malformed filter.
bool PassesPatientFilters(const QString& code, const QString& kana, const QString& codeFilter,
                          const QString& kanaFilter);
