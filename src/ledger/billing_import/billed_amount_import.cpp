#include "ledger/billing_import/billed_amount_import.h"

#include <QStringList>
#include <QVariant>

#include "core/progress.h"
#include "db/database.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/month_balance_sql.h"
#include "ledger/billing_import/billed_amount_query.h"
#include "core/billing_month.h"

namespace {

// Both blocks keep the steps of the import as local procedures (which in
// Firebird 3 cannot call one another) and are sent with their values as
// bound parameters.  Qt takes ":name" in a prepared text for a placeholder
// of its own, so the blocks write their variables ": NAME", which Firebird
// reads the same way; their comments have no apostrophes, which Qt would
// take for the start of a quoted text.

// The first pass deletes for this many rows at a time.
constexpr int kDeleteBatch = 100;

// The deletions of `rows` list rows in one block: parameters the billing
// month, then each row's patient id and service month.
QString deleteBlock(int rows) {
  QStringList parameters = {"BILLING_MONTH DATE = ?"};
  QString calls;
  for (int i = 0; i < rows; ++i) {
    parameters << QString("PATIENT_ID_%1 INTEGER = ?, SERVICE_MONTH_%1 DATE = ?").arg(i);
    for (const std::int32_t claimType : kImportedClaimTypes)
      calls += QString("  EXECUTE PROCEDURE DeleteImportedBill (%1, PATIENT_ID_%2,"
                       " BILLING_MONTH, SERVICE_MONTH_%2);\n")
                   .arg(claimType)
                   .arg(i);
  }
  return "EXECUTE BLOCK (" + parameters.join(",\n    ") + ")\n" + QStringLiteral(R"(AS
DECLARE SET_RESULT INTEGER;
DECLARE PROCEDURE DeleteImportedBill (CLAIM_TYPE INTEGER, PATIENT_ID INTEGER,
    BILLING_MONTH DATE, SERVICE_MONTH DATE)
AS
BEGIN
  DELETE FROM SEIKYU WHERE CLAIM_TYPE = : CLAIM_TYPE AND PATIENT_ID = : PATIENT_ID
    AND CLAIM_DATE = : BILLING_MONTH AND TARGET_DATE = : SERVICE_MONTH;
END
BEGIN
)") + calls + "  SET_RESULT = RDB$SET_CONTEXT('USER_TRANSACTION', 'IMPORT_NEXT_SEIKYU_ID', NULL);\nEND\n";
}

// Ids are the largest seikyu_id plus one (0 for an empty table), as
// everywhere else.  The largest is read once per import, after its
// deletions, and counted on in the transaction's context: nothing else
// inserts seikyu rows in the import's transaction, so the ids are those a
// read for every row would give, without the read walking, for every row,
// past the index entries of the rows the import deleted at the top.
// The claim types are written into the text from the one list of them.
QString importBlock() {
  const QString head = QStringLiteral(R"(
EXECUTE BLOCK (PATIENT_ID INTEGER = ?, PROVIDER_ID VARCHAR(20) = ?, BILLING_MONTH DATE = ?,
    SERVICE_MONTH DATE = ?,
    CARE_AMOUNT VARCHAR(40) = ?, CARE_REMARKS VARCHAR(200) = ?, CARE_OFFSET_REMARKS VARCHAR(200) = ?,
    SELF_PAY VARCHAR(40) = ?, SELF_PAY_REMARKS VARCHAR(200) = ?,
    SELF_PAY_OFFSET_REMARKS VARCHAR(200) = ?)
AS
DECLARE KIND INTEGER;
DECLARE CLAIM_TYPE INTEGER;
DECLARE AMOUNT NUMERIC(18,4);
DECLARE REMARKS VARCHAR(200);
DECLARE OFFSET_REMARKS VARCHAR(200);
DECLARE EARLIER NUMERIC(18,4);

DECLARE PROCEDURE InsertSeikyuRow (PATIENT_ID INTEGER, BILLING_MONTH DATE, SERVICE_MONTH DATE,
    CLAIM_TYPE INTEGER, PROVIDER_ID VARCHAR(20), AMOUNT NUMERIC(18,4), REMARKS VARCHAR(200))
AS
DECLARE NEW_ID INTEGER;
DECLARE SET_RESULT INTEGER;
BEGIN
  NEW_ID = RDB$GET_CONTEXT('USER_TRANSACTION', 'IMPORT_NEXT_SEIKYU_ID');
  IF (NEW_ID IS NULL) THEN
    SELECT COALESCE(MAX(SEIKYU_ID) + 1, 0) FROM SEIKYU INTO NEW_ID;
  SET_RESULT = RDB$SET_CONTEXT('USER_TRANSACTION', 'IMPORT_NEXT_SEIKYU_ID', NEW_ID + 1);
  INSERT INTO SEIKYU (SEIKYU_ID, PATIENT_ID, CLAIM_DATE, TARGET_DATE, CLAIM_TYPE, PROVIDER_ID,
      KINGAKU, REMARKS)
    VALUES (: NEW_ID, : PATIENT_ID, : BILLING_MONTH, : SERVICE_MONTH, : CLAIM_TYPE, : PROVIDER_ID,
      : AMOUNT, : REMARKS);
END

)");
  const QString body = QStringLiteral(R"(
BEGIN
  -- The amount of each claim type, care first, then self-pay: when the rows
  -- of earlier billing months for the patient, provider and service month
  -- do not add up to 0, a row cancelling them; then the amount of the row.
  KIND = 1;
  WHILE (KIND <= 2) DO
  BEGIN
    IF (KIND = 1) THEN
    BEGIN
      CLAIM_TYPE = %1;
      AMOUNT = CAST(CARE_AMOUNT AS NUMERIC(18,4));
      REMARKS = CARE_REMARKS;
      OFFSET_REMARKS = CARE_OFFSET_REMARKS;
    END
    ELSE
    BEGIN
      CLAIM_TYPE = %2;
      AMOUNT = CAST(SELF_PAY AS NUMERIC(18,4));
      REMARKS = SELF_PAY_REMARKS;
      OFFSET_REMARKS = SELF_PAY_OFFSET_REMARKS;
    END
    EARLIER = NULL;
    SELECT SUM(KINGAKU) FROM SEIKYU
      WHERE CLAIM_TYPE = : CLAIM_TYPE AND PATIENT_ID = : PATIENT_ID
        AND PROVIDER_ID = : PROVIDER_ID AND CLAIM_DATE < : BILLING_MONTH
        AND TARGET_DATE = : SERVICE_MONTH
      INTO EARLIER;
    IF (COALESCE(EARLIER, 0) <> 0) THEN
      EXECUTE PROCEDURE InsertSeikyuRow (PATIENT_ID, BILLING_MONTH, SERVICE_MONTH, CLAIM_TYPE,
        PROVIDER_ID, -EARLIER, OFFSET_REMARKS);
    IF (AMOUNT <> 0) THEN
      EXECUTE PROCEDURE InsertSeikyuRow (PATIENT_ID, BILLING_MONTH, SERVICE_MONTH, CLAIM_TYPE,
        PROVIDER_ID, AMOUNT, REMARKS);
    KIND = KIND + 1;
  END
  -- The month's balance row from the month's sums, as a typed payment
  -- writes it.
  EXECUTE PROCEDURE StoreMonthBalanceRow (PATIENT_ID, BILLING_MONTH);
END
)");
  return head + StoreMonthBalanceRowProcedure() +
         body.arg(kClaimTypeCare).arg(kClaimTypeSelfPay);
}

void prepare(QSqlQuery& query, const QString& sql) {
  if (!query.prepare(sql)) CheckQuery(query);
}

}  // namespace

ImportRowValues ImportValuesOf(const BilledAmountRow& row) {
  return {.patientId = row.patient.id,
          .providerId = row.providerId.isNull() ? QString("") : row.providerId,
          .serviceMonth = MonthStart(row.serviceMonth),
          .careAmount = row.careAmount,
          .selfPay = row.selfPay};
}

QString ImportRemarks(const QDate& serviceMonth, int claimType, bool isOffset) {
  QString remarks = EraMonthText(serviceMonth);
  if (claimType == kClaimTypeCare) remarks += "提供分";
  if (claimType == kClaimTypeSelfPay) remarks += "自費分";
  if (isOffset) remarks += "(過去請求分取消)";
  return remarks;
}

BillingImportWriter::BillingImportWriter(Db& db, const QDate& billingMonth)
    : db_(db),
      billingMonth_(billingMonth),
      deleteBlock_(db.connection()),
      importBlock_(db.connection()) {
  prepare(deleteBlock_, deleteBlock(kDeleteBatch));
  prepare(importBlock_, importBlock());
  // The import writes no month after the billing month, so this set holds
  // for the whole import.
  QSqlQuery later = db_.query("SELECT DISTINCT patient_id FROM zandaka WHERE claim_date>" +
                              SqlDate(billingMonth_));
  while (later.next()) patientsWithLaterMonths_.insert(later.value(0).toInt());
  CheckQuery(later);
}

void BillingImportWriter::DeleteImportedBill(const ImportRowValues& row) {
  pendingDeletions_.append({row.patientId, row.serviceMonth});
  if (pendingDeletions_.size() == kDeleteBatch) FinishDeletions();
}

void BillingImportWriter::FinishDeletions() {
  if (pendingDeletions_.isEmpty()) return;
  QSqlQuery lastBatch(db_.connection());
  QSqlQuery& block = pendingDeletions_.size() == kDeleteBatch ? deleteBlock_ : lastBatch;
  if (&block == &lastBatch) prepare(lastBatch, deleteBlock(pendingDeletions_.size()));
  int i = 0;
  block.bindValue(i++, billingMonth_);
  for (const auto& [patientId, serviceMonth] : std::as_const(pendingDeletions_)) {
    block.bindValue(i++, patientId);
    block.bindValue(i++, serviceMonth);
  }
  db_.exec(block);
  pendingDeletions_.clear();
}

void BillingImportWriter::ImportRow(const ImportRowValues& row) {
  FinishDeletions();
  int i = 0;
  importBlock_.bindValue(i++, row.patientId);
  importBlock_.bindValue(i++, row.providerId);
  importBlock_.bindValue(i++, billingMonth_);
  importBlock_.bindValue(i++, row.serviceMonth);
  for (const std::int32_t claimType : kImportedClaimTypes) {
    const Money amount = claimType == kClaimTypeCare ? row.careAmount : row.selfPay;
    // Amounts travel as plain decimal text: a bound number would pass through
    // a binary float on its way.
    importBlock_.bindValue(i++, amount.toPlainText());
    importBlock_.bindValue(i++, ImportRemarks(row.serviceMonth, claimType, false));
    importBlock_.bindValue(i++, ImportRemarks(row.serviceMonth, claimType, true));
  }
  db_.exec(importBlock_);
  if (patientsWithLaterMonths_.contains(row.patientId)) patientsToCarryForward_.insert(row.patientId);
}

void BillingImportWriter::CarryForward() {
  // The billing month's rows stay as ImportRow wrote them; the months after
  // it start from them.
  PropagateBalancesForPatients(db_, {patientsToCarryForward_.begin(), patientsToCarryForward_.end()},
                               AddMonths(billingMonth_, 1));
  patientsToCarryForward_.clear();
}

int ImportBilledAmounts(Db& db, const QDate& billingMonth, const QList<ImportRowValues>& rows,
                        Progress& progress) {
  RunWrite(db, [&](Db& db) {
    progress.setDone(0);
    BillingImportWriter writer(db, billingMonth);
    for (const ImportRowValues& row : rows) {
      writer.DeleteImportedBill(row);
      progress.throwIfCancelled();
    }
    writer.FinishDeletions();
    int imported = 0;
    for (const ImportRowValues& row : rows) {
      writer.ImportRow(row);
      progress.setDone(++imported);
      progress.throwIfCancelled();
    }
    writer.CarryForward();
    // The last chance to give up before the commit.
    progress.throwIfCancelled();
  });
  return static_cast<int>(rows.size());
}
