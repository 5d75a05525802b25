#pragma once
// The office's own particulars printed on every statement and receipt,
// shared by every workstation: kept in the database with the office's other
// settings.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/money.h"

class Db;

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
  // Whether the office's receipts bear 印紙税: "company" (株式会社, 合同会社
  // and the like); anything else, as never set, exempt (医療法人, 社会福祉
  // 法人, NPO法人 ...).
  QString stampDuty;
};

inline const QString kStampDutyCompany = QStringLiteral("company");

// A receipt that gets a box for the 収入印紙: printed on paper (a PDF sent
// electronically needs none), by a company, for 50,000 yen or more.
bool ReceiptNeedsStampBox(const OfficeInfo& office, Money amount, bool onPaper);

// Reads the particulars.  One never stored in the database is taken from
// the [office] section of hoseikyu.ini in the program's folder, where
// earlier versions kept them; else it is empty.  Throws DbError.
OfficeInfo LoadOfficeInfo(Db& db);
// Stores every particular in one transaction.  Throws DbError.
void SaveOfficeInfo(Db& db, const OfficeInfo& info);

// A typed registration number as it is stored: full-width letters and digits
// taken half-width, blanks and hyphens between digit groups dropped, a lower
// case "t" made upper case.  Empty text stays empty.  Nothing when the text
// is not "T" followed by 13 digits.
std::optional<QString> NormalizeRegistrationNumber(const QString& typed);

// Empty when the particulars can be stored; otherwise the message that names
// the field at fault.
QString OfficeInfoProblem(const OfficeInfo& info);
