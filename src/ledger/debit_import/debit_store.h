#pragma once
// The database side of a debit import: each debited amount becomes the
// patient's one payment row of the billing month (nyukin_date the debit date,
// remarks 口座振替), and the month's balance row follows from the month's
// sums.  The statements run on the import's handle inside its transaction;
// rows go to the server a hundred at a time.  Carrying the balances into
// the later months is left to the caller, once for all patients.

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "ledger/debit_import/customer_match.h"
#include "ledger/debit_import/debit_result_file.h"
#include "core/money.h"
#include "core/progress.h"
#include "ledger/debit_import/debit_preview.h"

class Db;

struct DebitPayment {
  std::int32_t patientId = 0;
  Money amount;
  // Added to the payment the patient already has for the month, instead of
  // replacing it.
  bool adding = false;
};

class DebitPaymentWriter {
 public:
  // Prepares the statement; throws DbError.
  DebitPaymentWriter(Db& db, const QDate& billingMonth, const QDate& debitDate);

  // Queues one payment; a full batch goes to the server at once.
  void store(const DebitPayment& payment);
  // Sends what is queued.
  void finish();

 private:
  void send(QSqlQuery& block);

  Db& db_;
  QDate billingMonth_;
  QDate debitDate_;
  QSqlQuery fullBatch_;
  QList<DebitPayment> pending_;
};

// What the user asked to import, as the preview showed it.
struct DebitImportPlan {
  QDate billingMonth;
  QDate debitDate;
  CustomerNumberRule rule;
  QList<DebitRecord> records;  // the file's data records, in order
  struct Row {
    int recordIndex = 0;  // into records
    DebitAction shownAction = DebitAction::Import;
    std::int32_t patientId = 0;
    bool adding = false;  // a 入金済 row: add to the payment instead of replacing it
  };
  QList<Row> ticked;
  // The result file's name, which the change history names with the payments.
  QString fileName;
};

// The ledger changed between the preview and the import (another
// workstation stored a payment, or the same debit): nothing is stored.
class DebitPreviewOutdated : public ConflictError {
 public:
  DebitPreviewOutdated();
};

// Inside the caller's transaction: reads the ledger again, checks that every
// ticked row still names the patient and has the action the preview showed
// (throws DebitPreviewOutdated otherwise), stores the payments and carries
// the balances of all patients touched into the later months.  `progress`
// counts the ticked rows sent; a cancel there throws WorkCancelled.  Returns
// the total stored.
Money StoreDebitImport(Db& db, const DebitImportPlan& plan, Progress& progress);

// StoreDebitImport as one write on `db`, a connection that holds no
// transaction (see RunWrite); a cancel seen before the commit stores
// nothing.
Money ImportDebitPayments(Db& db, const DebitImportPlan& plan, Progress& progress);
