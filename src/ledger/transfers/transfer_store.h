#pragma once
// Storing the ticked transfers of a bank file: each patient's transfers
// become the patient's payment of the billing month the screen names
// (nyukin_date the latest 勘定日, the payer names in remarks), added to what
// earlier transfer imports stored for the month; a month that holds another
// payment is added to or replaced as the office chose.  The month's balance
// row follows by the one writer, the later months are carried forward, each
// transfer is recorded in HOSEIKYU_TRANSFER (so that it is never stored
// twice) and the payer names the office confirmed are remembered: all in one
// transaction, in batches.

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>

#include "core/errors.h"
#include "core/money.h"
#include "core/progress.h"
#include "ledger/transfers/transfer_file.h"
#include "ledger/transfers/transfer_match.h"

class Db;

// What the office asked to store, as the screen showed it.
struct TransferImportPlan {
  QDate billingMonth;
  TransferAccount account;
  QDate from;  // the file's period
  QDate to;
  QList<Transfer> transfers;  // the file's transfers, in order
  struct Row {
    int index = 0;  // into transfers
    std::int32_t patientId = 0;
    TransferAction shownAction = TransferAction::Import;
    bool adding = true;     // 入金済: add to the month's payment instead of replacing it
    bool remember = false;  // remember the payer name for the patient
  };
  QList<Row> ticked;
  QString fileName;  // what the change history names with the payments
};

// The ledger changed between the preview and the import: nothing is stored.
class TransferPreviewOutdated : public ConflictError {
 public:
  TransferPreviewOutdated();
};

// Inside the caller's transaction: reads the ledger again, checks that each
// ticked row still has the action shown (throws TransferPreviewOutdated),
// stores.  Returns the total stored.
Money StoreTransferImport(Db& db, const TransferImportPlan& plan, Progress& progress);

// StoreTransferImport as one write of its own on `db`, named 振込入金取込 in
// the change history; a closed month is refused (InputError) and nothing is
// stored.
Money ImportTransfers(Db& db, const TransferImportPlan& plan, Progress& progress);

// The payer names remembered for a patient, in the order remembered.
// Throws DbError.
QStringList RememberedPayerNames(Db& db, std::int32_t patientId);
// Remembers or forgets one, in a write of its own.  Throws DbError.
void RememberPayerName(Db& db, std::int32_t patientId, const QString& payerName);
void ForgetPayerName(Db& db, std::int32_t patientId, const QString& payerName);
