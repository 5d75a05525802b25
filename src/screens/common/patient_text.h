#pragma once
// How the list screens show a patient read from the billing product.

#include <QString>

// Family name, one full-width space, given name.
QString PatientFullName(const QString& familyName, const QString& firstName);

// "男" for the sex code 1, "女" for 2, "" for anything else; the code is read
// as the number at the start of its text (none counts as 0).
QString PatientSexText(const QString& code);
