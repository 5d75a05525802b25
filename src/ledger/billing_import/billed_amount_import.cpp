#include "ledger/billing_import/billed_amount_import.h"

#include <QStringList>
#include <QVariant>

#include "core/progress.h"
#include "db/database.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/month_balance_sql.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/common/books_sql.h"
#include "ledger/history/change_history.h"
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

// The deletions of `rows` list rows in one block (delete_imported_bills.sql).
QString deleteBlock(int rows) {
  QStringList parameters;
  QString deletions;
  for (int i = 0; i < rows; ++i) {
    parameters << QString("PATIENT_ID_%1 INTEGER = ?, SERVICE_MONTH_%1 DATE = ?").arg(i);
    for (const std::int32_t claimType : kImportedClaimTypes)
      deletions += QString("  EXECUTE PROCEDURE DeleteImportedBill (%1, PATIENT_ID_%2,"
                           " BILLING_MONTH, SERVICE_MONTH_%2);\n")
                       .arg(claimType)
                       .arg(i);
  }
  return BooksSql("billing_import/delete_imported_bills.sql",
                  {{"row_parameters", parameters.join(",\n    ")}, {"deletions", deletions}});
}

QString importBlock() {
  return MonthBalanceSql("billing_import/import_claim.sql",
                         {{"care_claim_type", QString::number(kClaimTypeCare)},
                          {"self_pay_claim_type", QString::number(kClaimTypeSelfPay)}});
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
  QSqlQuery later =
      db_.query("SELECT DISTINCT patient_id FROM zandaka WHERE claim_date>?", {billingMonth_});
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
  RefuseClosedMonth(db, billingMonth);
  RunWrite(db, [&](Db& db) {
    NameOperation(db, operation_name::kBillingImport, EraMonthText(billingMonth));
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
    RefuseClosedMonth(db, billingMonth);
  });
  return static_cast<int>(rows.size());
}
