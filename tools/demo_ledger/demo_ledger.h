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

// Fills the office particulars that the statements print, the office's debit
// settings and a bank account for most patients (a few stopped), then
// imports the `months` billing months that end with today's month and enters
// payments for them, each dated the day it came: most patients pay what
// they owe, debits on the month's debit day, the others at the counter on
// days of their own; some pay late, some only part, a few nothing at all,
// and a few pay a round sum ahead, leaving a credit.  No payment is dated
// after `today`.  Then each provider's 医療費控除 class.  The same seed and
// day give the same payments and accounts.
// Throws DemoLedgerError when a screen reports a failure.
DemoLedgerTotals WriteDemoLedger(const QDate& today, int months, quint32 seed);
