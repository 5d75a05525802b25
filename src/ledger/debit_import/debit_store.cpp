/*
 * Stores the ticked rows of a debit import as payments and brings the patients' balances up to
 * date. ImportDebitPayments wraps the work in one RunWrite; inside it StoreDebitImport rebuilds
 * the preview from the present ledger, refuses if a ticked row has changed, and hands the payments
 * to DebitPaymentWriter. The writer collects them and sends them in blocks, so finish must run
 * before anything relies on the stored rows. Later months' balances are carried on after that.
 */
#include "ledger/debit_import/debit_store.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "core/payment_means.h"
#include "db/database.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/history/change_history.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/month_balance_sql.h"
#include "ledger/common/books_sql.h"
#include "ledger/payments/month_payment.h"

namespace {

constexpr int kBatch = 100;

// The block storing the debited payments of `rows` patients (store_debits.sql).
QString storeBlock(int rows) {
  QStringList parameters;
  QString calls;
  // Each patient takes three parameters and two calls. The balance row is written after the
  // payment so that it takes the payment in.
  for (int i = 0; i < rows; ++i) {
    parameters << QString("PATIENT_%1 INTEGER = ?, AMOUNT_%1 VARCHAR(40) = ?, ADDING_%1 SMALLINT = ?")
                      .arg(i);
    calls += QString("  EXECUTE PROCEDURE StoreDebit (PATIENT_%1, BILLING_MONTH, DEBIT_DATE,"
                     " CAST(AMOUNT_%1 AS NUMERIC(18,4)), ADDING_%1, REMARKS, MEANS);\n"
                     "  EXECUTE PROCEDURE StoreMonthBalanceRow (PATIENT_%1, BILLING_MONTH);\n")
                 .arg(i);
  }
  return BooksSql("debit_import/store_debits.sql",
                  {{"row_parameters", parameters.join(",\n    ")},
                   {"calls", calls},
                   {"store_payment", StoreMonthPaymentPsql({": PATIENT_ID", ": BILLING_MONTH",
                                                            ": DEBIT_DATE", ": PAID", ": REMARKS",
                                                            ": MEANS", "NEW_ID"})},
                   {"month_balance_row", StoreMonthBalanceRowProcedure()}});
}

void prepare(QSqlQuery& query, const QString& sql) {
  if (!query.prepare(sql)) CheckQuery(query);
}

}  // namespace

DebitPaymentWriter::DebitPaymentWriter(Db& db, const QDate& billingMonth, const QDate& debitDate)
    : db_(db), billingMonth_(billingMonth), debitDate_(debitDate), fullBatch_(db.connection()) {
  // Prepared once and reused for every full batch: 250 payments send this block twice, and finish
  // prepares one for the remaining 50.
  prepare(fullBatch_, storeBlock(kBatch));
}

void DebitPaymentWriter::store(const DebitPayment& payment) {
  pending_ << payment;
  if (pending_.size() == kBatch) send(fullBatch_);
}

// Without this call up to 99 payments would stay in pending_ unsent.
void DebitPaymentWriter::finish() {
  if (pending_.isEmpty()) return;
  QSqlQuery lastBatch(db_.connection());
  prepare(lastBatch, storeBlock(pending_.size()));
  send(lastBatch);
}

void DebitPaymentWriter::send(QSqlQuery& block) {
  // Values are bound by position: four for the whole block, then three per patient in the order
  // storeBlock declares them. The block must have been built for exactly pending_.size() patients.
  int i = 0;
  block.bindValue(i++, billingMonth_);
  block.bindValue(i++, debitDate_);
  block.bindValue(i++, kDebitRemarks);
  block.bindValue(i++, static_cast<int>(PaymentMeans::Debit));
  for (const DebitPayment& payment : std::as_const(pending_)) {
    block.bindValue(i++, payment.patientId);
    // Amounts travel as plain decimal text: a bound number would pass
    // through a binary float on its way.
    block.bindValue(i++, payment.amount.toPlainText());
    block.bindValue(i++, payment.adding ? 1 : 0);
  }
  db_.exec(block);
  pending_.clear();
}

namespace {

// A ticked row may be stored when the ledger, read again, gives it the
// same patient and still lets it be stored.
bool stillAsShown(const DebitImportPlan::Row& row, const DebitPreviewRow& now) {
  // A record index beyond the list arrives as a default row, which has no patient, and so counts
  // as changed.
  if (!now.patient || now.patient->patientId != row.patientId) return false;
  // Catches a payment entered since the list was shown: a row ticked as 取込 that is now 入金済 no
  // longer matches.
  if (now.action != row.shownAction) return false;
  return now.action == DebitAction::Import || now.action == DebitAction::AlreadyPaid;
}

}  // namespace

DebitPreviewOutdated::DebitPreviewOutdated()
    : ConflictError("一覧を表示した後に、他の端末で入金が変わった利用者があります。"
                    "一覧を読み直してから、もう一度取り込んでください。") {}

Money StoreDebitImport(Db& db, const DebitImportPlan& plan, Progress& progress) {
  // Every ticked row is checked before the first payment is written, so one outdated row stops the
  // whole import.
  const DebitLedgerSnapshot snapshot =
      DebitLedgerSnapshot::Read(db, plan.billingMonth, plan.debitDate, plan.rule);
  const QList<DebitPreviewRow> now = BuildDebitPreview(plan.records, snapshot);
  for (const DebitImportPlan::Row& row : plan.ticked)
    if (!stillAsShown(row, now.value(row.recordIndex))) throw DebitPreviewOutdated();

  DebitPaymentWriter writer(db, plan.billingMonth, plan.debitDate);
  std::vector<std::int32_t> patients;
  patients.reserve(plan.ticked.size());
  Money total;
  int sent = 0;
  for (const DebitImportPlan::Row& row : plan.ticked) {
    const Money amount = plan.records[row.recordIndex].amount;
    // The adding flag counts only for a patient who was already paid; for a plain import it is
    // dropped.
    writer.store({row.patientId, amount, row.shownAction == DebitAction::AlreadyPaid && row.adding});
    patients.push_back(row.patientId);
    total += amount;
    if (++sent % 100 == 0) {
      progress.setDone(sent);
      progress.throwIfCancelled();
    }
  }
  // The last payments must be in the database before the later months are recalculated from them.
  writer.finish();
  progress.setDone(sent);
  progress.throwIfCancelled();
  // The block has written each month's own row from its stored zenzan, as a
  // typed payment does; the months after it carry the new balance on.
  PropagateBalancesForPatients(db, patients, plan.billingMonth.addMonths(1));
  return total;
}

Money ImportDebitPayments(Db& db, const DebitImportPlan& plan, Progress& progress) {
  Money total;
  RunWrite(db, [&](Db& db) {
    NameOperation(db, operation_name::kDebitResultImport, plan.fileName);
    progress.setDone(0);
    // Assigned and not added, so the total is that of this run of the lambda alone.
    total = StoreDebitImport(db, plan, progress);
    // The last chance to give up before the commit.
    progress.throwIfCancelled();
    RefuseClosedMonth(db, plan.billingMonth);
  });
  return total;
}
