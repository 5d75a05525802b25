#pragma once
// The ledger of the demo database, written through the books the way the
// office writes it: each billing month imported as the import screen imports
// it, then the month's payments stored as the balance list stores a typed
// payment.  The program's settings must point at a database that holds the
// billing product's claims and the (empty) ledger tables.

#include <QDate>
#include <QString>
#include <stdexcept>

struct DemoLedgerTotals {
  int importedRows = 0;
  int payments = 0;
};

class DemoLedgerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills the office particulars that the statements print, then imports the
// `months` billing months that end with `lastMonth` and enters
// payments for them: most patients pay what they owe, some pay late, some
// only part, a few nothing at all, and a few pay a round sum ahead, leaving
// a credit.  Then the office's debit settings, a bank account for most
// patients (a few stopped) and each provider's 医療費控除 class.  The same
// seed gives the same payments and accounts.
// Throws DemoLedgerError when a screen reports a failure.
DemoLedgerTotals WriteDemoLedger(const QDate& lastMonth, int months, quint32 seed);
