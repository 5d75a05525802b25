#pragma once
// The office's own particulars printed on every statement and receipt: kept
// in the [office] section of hoseikyu.ini in the program's folder.

#include <QString>
#include <QStringList>
#include <optional>

struct OfficeInfo {
  QString name;
  QString postalCode;
  QString address;
  QString telephone;
  // The qualified-invoice registration number: "T" and 13 digits, or empty.
  QString registrationNumber;
  // Bank account lines for transfers, printed as written, one a line.
  QString bankAccounts;
  // A free note printed at the foot of the statement.
  QString footNote;
};

// Reads the section; missing keys are empty.
OfficeInfo LoadOfficeInfo();
// Writes the section; false when the file could not be written.
bool SaveOfficeInfo(const OfficeInfo& info);

// A typed registration number as it is stored: full-width letters and digits
// taken half-width, blanks and hyphens between digit groups dropped, a lower
// case "t" made upper case.  Empty text stays empty.  Nothing when the text
// is not "T" followed by 13 digits.
std::optional<QString> NormalizeRegistrationNumber(const QString& typed);

// Empty when the particulars can be stored; otherwise the message that names
// the field at fault.
QString OfficeInfoProblem(const OfficeInfo& info);
