#include "ledger/debit_import/debit_store.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "db/database.h"
#include "ledger/balances/balance.h"

namespace {

constexpr int kBatch = 100;

// The block keeps the step for one patient as a local procedure and sends
// the values as bound parameters.  Qt takes ":name" in a prepared text for a
// placeholder of its own, so variables are written ": NAME", which Firebird
// reads the same way; comments have no apostrophes, which Qt would take for
// the start of a quoted text.
//
// One payment row per patient and month: the month's rows are deleted and
// one row inserted with the debited amount (added to the sum of the deleted
// rows when adding), with the largest nyukin_id plus one taken after the
// deletion.  The month's balance row then holds the month's sums; its
// balance carried out is worked out from its zenzan here and carried on by
// the caller.
QString storeBlock(int rows) {
  QStringList parameters = {"BILLING_MONTH DATE = ?", "DEBIT_DATE DATE = ?",
                            "REMARKS VARCHAR(200) = ?"};
  QString calls;
  for (int i = 0; i < rows; ++i) {
    parameters << QString("PATIENT_%1 INTEGER = ?, AMOUNT_%1 VARCHAR(40) = ?, ADDING_%1 SMALLINT = ?")
                      .arg(i);
    calls += QString("  EXECUTE PROCEDURE StoreDebit (PATIENT_%1, BILLING_MONTH, DEBIT_DATE,"
                     " CAST(AMOUNT_%1 AS NUMERIC(18,4)), ADDING_%1, REMARKS);\n")
                 .arg(i);
  }
  return "EXECUTE BLOCK (" + parameters.join(",\n    ") + ")\n" + QStringLiteral(R"(AS
DECLARE PROCEDURE StoreDebit (PATIENT_ID INTEGER, BILLING_MONTH DATE, DEBIT_DATE DATE,
    AMOUNT NUMERIC(18,4), ADDING SMALLINT, REMARKS VARCHAR(200))
AS
DECLARE PAID NUMERIC(18,4);
DECLARE BILLED NUMERIC(18,4);
DECLARE PREVIOUS NUMERIC(18,4);
DECLARE NEW_ID INTEGER;
BEGIN
  PAID = AMOUNT;
  IF (ADDING = 1) THEN
    PAID = PAID + COALESCE((SELECT SUM(KINGAKU) FROM NYUKIN
                            WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE = : BILLING_MONTH), 0);
  DELETE FROM NYUKIN WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE = : BILLING_MONTH;
  SELECT COALESCE(MAX(NYUKIN_ID) + 1, 0) FROM NYUKIN INTO NEW_ID;
  INSERT INTO NYUKIN (NYUKIN_ID, PATIENT_ID, CLAIM_DATE, NYUKIN_DATE, PROVIDER_ID, KINGAKU, REMARKS)
    VALUES (: NEW_ID, : PATIENT_ID, : BILLING_MONTH, : DEBIT_DATE, NULL, : PAID, : REMARKS);

  SELECT SUM(KINGAKU) FROM SEIKYU
    WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE = : BILLING_MONTH
    INTO BILLED;
  BILLED = COALESCE(BILLED, 0);
  IF (EXISTS (SELECT * FROM ZANDAKA
              WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE = : BILLING_MONTH)) THEN
    UPDATE ZANDAKA SET SEIKYU = : BILLED, NYUKIN = : PAID,
        KURIKOSHI = COALESCE(ZENZAN, 0) + : BILLED - : PAID
      WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE = : BILLING_MONTH;
  ELSE
  BEGIN
    -- The balance carried out of the latest earlier month.
    SELECT FIRST 1 KURIKOSHI FROM ZANDAKA
      WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE < : BILLING_MONTH
      ORDER BY PATIENT_ID DESC, CLAIM_DATE DESC
      INTO PREVIOUS;
    PREVIOUS = COALESCE(PREVIOUS, 0);
    INSERT INTO ZANDAKA (CLAIM_DATE, PATIENT_ID, ZENZAN, SEIKYU, NYUKIN, KURIKOSHI)
      VALUES (: BILLING_MONTH, : PATIENT_ID, : PREVIOUS, : BILLED, : PAID,
              : PREVIOUS + : BILLED - : PAID);
  END
END
BEGIN
)") + calls + "END\n";
}

void prepare(QSqlQuery& query, const QString& sql) {
  if (!query.prepare(sql)) CheckQuery(query);
}

}  // namespace

DebitPaymentWriter::DebitPaymentWriter(Db& db, const QDate& billingMonth, const QDate& debitDate)
    : db_(db), billingMonth_(billingMonth), debitDate_(debitDate), fullBatch_(db.connection()) {
  prepare(fullBatch_, storeBlock(kBatch));
}

void DebitPaymentWriter::store(const DebitPayment& payment) {
  pending_ << payment;
  if (pending_.size() == kBatch) send(fullBatch_);
}

void DebitPaymentWriter::finish() {
  if (pending_.isEmpty()) return;
  QSqlQuery lastBatch(db_.connection());
  prepare(lastBatch, storeBlock(pending_.size()));
  send(lastBatch);
}

void DebitPaymentWriter::send(QSqlQuery& block) {
  int i = 0;
  block.bindValue(i++, billingMonth_);
  block.bindValue(i++, debitDate_);
  block.bindValue(i++, kDebitRemarks);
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
  if (!now.patient || now.patient->patientId != row.patientId) return false;
  if (now.action != row.shownAction) return false;
  return now.action == DebitAction::Import || now.action == DebitAction::AlreadyPaid;
}

}  // namespace

DebitPreviewOutdated::DebitPreviewOutdated()
    : ConflictError("一覧を表示した後に、他の端末で入金が変わった利用者があります。"
                    "一覧を読み直してから、もう一度取り込んでください。") {}

Money StoreDebitImport(Db& db, const DebitImportPlan& plan, Progress& progress) {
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
    writer.store({row.patientId, amount, row.shownAction == DebitAction::AlreadyPaid && row.adding});
    patients.push_back(row.patientId);
    total += amount;
    if (++sent % 100 == 0) {
      progress.setDone(sent);
      progress.throwIfCancelled();
    }
  }
  writer.finish();
  progress.setDone(sent);
  progress.throwIfCancelled();
  // The block has written each month's own row from its stored zenzan, as a
  // typed payment does; the months after it carry the new balance on.
  PropagateBalancesForPatients(db, patients, plan.billingMonth.addMonths(1));
  return total;
}
