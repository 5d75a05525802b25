#pragma once
// The accounts as a CSV file, to and from other programs and spreadsheets.
//
// Read: UTF-8 with or without a byte order mark, or CP932 (what a Japanese
// spreadsheet saves); the first line is exactly kAccountCsvHeader; each
// further line one patient's account, fields quoted as CSV quotes them.  A
// line that cannot be taken is refused with its number and the reason, and
// nothing of the file is stored unless every line is right.  An account the
// file leaves out stays as it is; a line that gives the account in force
// already stores nothing.
//
// 引落停止: empty or 0 not stopped; 1 stopped; any other text stopped, the
// text being the reason.  顧客番号 (digits) empty: the patient code.  Codes and the
// account number may have lost their leading zeros in a spreadsheet: they
// are zero-padded again.  A ゆうちょ account may be given as its passbook
// gives it, bank 9900 with the 5-digit 記号 as 支店コード and the 番号 as
// 口座番号: it is stored as FromYuchoSymbolNumber converts it.
//
// Written: UTF-8 with a byte order mark, CR LF, every account in force.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/errors.h"
#include "ledger/accounts/patient_account.h"

class Db;

inline const QString kAccountCsvHeader = QStringLiteral(
    "利用者コード,金融機関コード,支店コード,預金種目,口座番号,預金者名,顧客番号,引落停止");

struct AccountCsvRefusal {
  int line = 0;  // counted from 1, the header being line 1
  QString reason;
  QString text() const;  // "3行目: 支店コード: …"
};

// The file's lines could not all be taken; refusals() lists each.
class AccountCsvRefused : public InputError {
 public:
  explicit AccountCsvRefused(QList<AccountCsvRefusal> refusals);
  const QList<AccountCsvRefusal>& refusals() const { return refusals_; }

 private:
  QList<AccountCsvRefusal> refusals_;
};

// The file's text: UTF-8 (a byte order mark removed) when it is valid
// UTF-8, otherwise CP932.  Throws InputError when it is neither.
QString DecodeAccountCsv(const QByteArray& bytes);

// The fields of each line of CSV text; a quoted field may hold commas,
// doubled quotes and line ends.  `lineNumbers` gets the line each record
// begins on.
QList<QStringList> SplitCsv(const QString& text, QList<int>* lineNumbers = nullptr);

// The accounts a file gives, checked against the patients of the database
// (read in one statement); throws AccountCsvRefused listing every line
// refused, or InputError for a file without the header.  `warnings` gets a
// line for each bank or branch code the zengin table does not know
// ("3行目: 金融機関コード 0999 は…"): taken all the same, as the table can lag;
// when the table could not be read, one line saying so instead.
QList<PatientAccount> ReadAccountCsv(Db& db, const QByteArray& bytes,
                                     QStringList* warnings = nullptr);

struct AccountCsvImport {
  int accounts = 0;      // the accounts the file gave
  QStringList warnings;  // codes the zengin table does not know, by line, or its problem
};

// Reads and stores a file in one write on a new connection; nothing is
// stored when a line is refused.
AccountCsvImport ImportAccountCsv(const QByteArray& bytes);

// Every account in force as a file.
QByteArray WriteAccountCsv(const QList<PatientAccount>& accounts);
