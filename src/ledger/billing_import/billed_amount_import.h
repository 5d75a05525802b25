#pragma once
// The database side of the billing import: what one ticked list row stores
// in seikyu and zandaka.  The statements run on the import's handle, inside
// its one transaction, and are prepared once per transaction, so a writer
// lives no longer than the transaction it was made in: the deletions go to
// the server a hundred rows at a time, each row's import in one round trip.
// Each statement waits no longer than the handle's limit for rows that
// another workstation holds.

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/claim_type.h"
#include "core/money.h"

class Db;
class Progress;
struct BilledAmountRow;

// The values of one list row that the import stores.
struct ImportRowValues {
  std::int32_t patientId = 0;
  QString providerId;
  QDate serviceMonth;  // first day of the month
  Money careAmount;  // stored as kClaimTypeCare
  Money selfPay;     // stored as kClaimTypeSelfPay
};

// What a row of the billing month's list stores: its service month as the
// month's first day, and a provider the claims do not name as the empty
// text, as the ledger holds no NULLs.  The row must name a service month.
ImportRowValues ImportValuesOf(const BilledAmountRow& row);

// "平成19年10月提供分", "平成19年10月自費分", with "(過去請求分取消)" after it
// for a row that cancels what earlier billing months stored.
QString ImportRemarks(const QDate& serviceMonth, int claimType, bool isOffset);

class BillingImportWriter {
 public:
  // Prepares the statements for the billing month; throws DbError.
  BillingImportWriter(Db& db, const QDate& billingMonth);

  // First pass: removes what earlier imports of the billing month stored for
  // the row's patient and service month, of every provider, both claim types.
  // Rows are collected and deleted in batches; FinishDeletions (or the first
  // ImportRow) deletes the rest.
  void DeleteImportedBill(const ImportRowValues& row);
  void FinishDeletions();

  // Second pass: for each claim type an offset row cancelling the earlier
  // billing months' amounts of the patient, provider and service month (when
  // they do not add up to 0) and the row's amount (when it is not 0); then
  // the month's zandaka row from the month's sums, as a typed payment
  // writes it (StoreMonthBalanceRowProcedure).
  void ImportRow(const ImportRowValues& row);
  // After the last row: carries the billing month of every patient imported
  // into the later months, all patients in one set-based statement.
  void CarryForward();

 private:
  Db& db_;
  QDate billingMonth_;
  QSqlQuery deleteBlock_;
  QSqlQuery importBlock_;
  QList<std::pair<std::int32_t, QDate>> pendingDeletions_;
  // Patients with zandaka rows after the billing month: only theirs carry on.
  QSet<std::int32_t> patientsWithLaterMonths_;
  // Of those, the patients imported so far.
  QSet<std::int32_t> patientsToCarryForward_;
};

// The import of the rows as the billing month's billed amounts, in one write
// on `db`, a connection that holds no transaction (see RunWrite: the write
// runs once more when another workstation has meanwhile stored a seikyu id
// that it takes).  Every deletion comes before any insertion: a deletion
// removes the rows of every provider of the patient and service month, so
// two rows that differ only in provider both keep their amounts.
// `progress` counts the rows imported; a cancel, taken after every row and
// once more before the commit, throws WorkCancelled and stores nothing.
// Returns the number of rows imported.  Failures reach the caller as DbError.
int ImportBilledAmounts(Db& db, const QDate& billingMonth, const QList<ImportRowValues>& rows,
                        Progress& progress);
