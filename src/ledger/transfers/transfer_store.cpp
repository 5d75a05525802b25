/*
 * Turns the ticked rows of a bank file into one payment per patient for the billing month, and
 * keeps the payer names remembered for patients. An import first reads the ledger again and
 * compares each ticked row with what the screen showed; only when all of them agree does it write.
 * Payments and their balance rows go first, then a record of each single transfer, then the
 * balances of the later months. StoreTransferImport relies on the caller's transaction to undo
 * blocks already sent when a later step throws; ImportTransfers supplies that through RunWrite.
 */
#include "ledger/transfers/transfer_store.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <vector>

#include "core/bank_kana.h"
#include "core/payment_means.h"
#include "db/database.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/month_balance_sql.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/common/books_sql.h"
#include "ledger/history/change_history.h"
#include "ledger/payments/month_payment.h"

namespace {

// Rows a block: the record block's parameters stay well below the 64 KB a
// statement's message may take.
constexpr int kPaymentBatch = 100;
constexpr int kRecordBatch = 50;
// The same length as the REMARKS_n VARCHAR(200) parameters in paymentBlock; change both together,
// or longer remarks no longer fit the parameter.
constexpr int kRemarksLength = 200;

struct PatientPayment {
  std::int32_t patientId = 0;
  QDate paidOn;
  Money amount;
  QString remarks;
};

// Builds the statement for exactly `rows` patients. Its placeholders are positional, so the order
// of the parameters here is the order in which sendPayments binds each row.
QString paymentBlock(int rows) {
  QStringList parameters;
  QString calls;
  for (int i = 0; i < rows; ++i) {
    // arg(i) replaces every %1 at once: for i = 2 the row declares PATIENT_2, PAID_ON_2, AMOUNT_2
    // and REMARKS_2. The amount arrives as text and becomes a NUMERIC(18,4) inside the block.
    parameters << QString("PATIENT_%1 INTEGER = ?, PAID_ON_%1 DATE = ?, AMOUNT_%1 VARCHAR(40) = ?,"
                          " REMARKS_%1 VARCHAR(200) = ?")
                      .arg(i);
    // A patient's balance row is written after the patient's payment, since it has to reflect what
    // that payment changed.
    calls += QString("  EXECUTE PROCEDURE StoreTransfer (PATIENT_%1, BILLING_MONTH, PAID_ON_%1,"
                     " CAST(AMOUNT_%1 AS NUMERIC(18,4)), REMARKS_%1, MEANS);\n"
                     "  EXECUTE PROCEDURE StoreMonthBalanceRow (PATIENT_%1, BILLING_MONTH);\n")
                 .arg(i);
  }
  return BooksSql("transfers/store_transfers.sql",
                  {{"row_parameters", parameters.join(",\n    ")},
                   {"calls", calls},
                   {"store_payment", StoreMonthPaymentPsql({": PATIENT_ID", ": BILLING_MONTH",
                                                            ": PAID_ON", ": PAID", ": REMARKS",
                                                            ": MEANS", "NEW_ID"})},
                   {"month_balance_row", StoreMonthBalanceRowProcedure()}});
}

// The counterpart for the transfer records, with seven parameters a row; sendRecords must bind
// them in this order.
QString recordBlock(int rows) {
  QStringList parameters;
  QString inserts;
  for (int i = 0; i < rows; ++i) {
    parameters << QString("PATIENT_%1 INTEGER = ?, INQUIRY_%1 VARCHAR(10) = ?, DAY_%1 DATE = ?,"
                          " AMOUNT_%1 VARCHAR(40) = ?, PAYER_%1 VARCHAR(48) CHARACTER SET UTF8 = ?,"
                          " PAYER_KEY_%1 VARCHAR(60) CHARACTER SET UTF8 = ?, REMEMBER_%1 SMALLINT = ?")
                      .arg(i);
    inserts += BooksSql("transfers/record_transfer_row.sql", {{"n", QString::number(i)}});
  }
  return BooksSql("transfers/record_transfers.sql",
                  {{"row_parameters", parameters.join(",\n    ")}, {"inserts", inserts}});
}

// Runs `sql` made for `size` rows, prepared once per size.
class BatchSender {
 public:
  BatchSender(Db& db, std::function<QString(int)> block) : db_(db), block_(std::move(block)) {}
  // Only the last batch can differ in size, so 250 payments prepare two statements, one for 100
  // rows (sent twice) and one for 50. The reference stays valid while the sender lives, because a
  // std::map does not move its entries when others are added.
  QSqlQuery& prepared(int rows) {
    auto it = prepared_.find(rows);
    if (it == prepared_.end()) {
      it = prepared_.emplace(rows, QSqlQuery(db_.connection())).first;
      if (!it->second.prepare(block_(rows))) CheckQuery(it->second);
    }
    return it->second;
  }

 private:
  Db& db_;
  std::function<QString(int)> block_;
  std::map<int, QSqlQuery> prepared_;
};

void sendPayments(Db& db, const QDate& month, const QList<PatientPayment>& payments) {
  BatchSender sender(db, paymentBlock);
  for (qsizetype from = 0; from < payments.size(); from += kPaymentBatch) {
    const QList<PatientPayment> batch = payments.mid(from, kPaymentBatch);
    QSqlQuery& block = sender.prepared(static_cast<int>(batch.size()));
    int i = 0;
    // The values shared by the whole block come first, then four for each patient; one bind left
    // out or swapped would shift all that follow.
    block.bindValue(i++, month);
    block.bindValue(i++, static_cast<int>(PaymentMeans::Transfer));
    for (const PatientPayment& p : batch) {
      block.bindValue(i++, p.patientId);
      block.bindValue(i++, p.paidOn);
      // Amounts travel as plain decimal text, never through a binary float.
      block.bindValue(i++, p.amount.toPlainText());
      block.bindValue(i++, p.remarks);
    }
    db.exec(block);
  }
}

// Records each transfer with its own amount, not the patient's sum that sendPayments stored, so
// two transfers of one patient make two rows.
void sendRecords(Db& db, const TransferImportPlan& plan) {
  BatchSender sender(db, recordBlock);
  for (qsizetype from = 0; from < plan.ticked.size(); from += kRecordBatch) {
    const QList<TransferImportPlan::Row> batch = plan.ticked.mid(from, kRecordBatch);
    QSqlQuery& block = sender.prepared(static_cast<int>(batch.size()));
    int i = 0;
    block.bindValue(i++, plan.billingMonth);
    block.bindValue(i++, plan.account.bankCode);
    block.bindValue(i++, AccountNumberKey(plan.account.accountNumber));
    // Cut from the left, so that a path that is too long keeps its end, where the file's name
    // stands.
    block.bindValue(i++, plan.fileName.right(1000));
    for (const TransferImportPlan::Row& row : batch) {
      const Transfer& t = plan.transfers[row.index];
      block.bindValue(i++, row.patientId);
      block.bindValue(i++, t.inquiryNumber.trimmed());
      block.bindValue(i++, t.date);
      block.bindValue(i++, t.amount.toPlainText());
      block.bindValue(i++, t.payerName.left(kPayerNameLength));
      // The same key and the same cut as payerKeyOf, so that keys sent here compare equal with
      // those RememberPayerName and ForgetPayerName use.
      block.bindValue(i++, PayerNameKey(t.payerName).left(60));
      block.bindValue(i++, row.remember ? 1 : 0);
    }
    db.exec(block);
  }
}

// The action a ticked row has now, read against the ledger as it stands.
TransferAction actionNow(const TransferImportPlan::Row& row, const Transfer& transfer,
                         const TransferLedger& ledger) {
  const TransferPatientState* patient = ledger.find(row.patientId);
  if (!patient) return TransferAction::NoPatient;
  return AssignTransfer(transfer, *patient, ledger).action;
}

// The two actions that may lead to a stored payment; a row with another one stops the whole
// import.
bool storable(TransferAction action) {
  return action == TransferAction::Import || action == TransferAction::AlreadyPaid;
}

// Each patient's payment of the month: what stays of the month's payment
// (the earlier transfers, or all of it when adding) and the new transfers.
QList<PatientPayment> patientPayments(const TransferImportPlan& plan, const TransferLedger& ledger) {
  // Sorted by patient id, so the payments and the blocks made from them run in that order.
  QMap<std::int32_t, PatientPayment> payments;
  QHash<std::int32_t, QStringList> names;
  for (const TransferImportPlan::Row& row : plan.ticked) {
    const Transfer& t = plan.transfers[row.index];
    // Has to be asked before the [] below, which inserts the patient.
    const bool first = !payments.contains(row.patientId);
    PatientPayment& p = payments[row.patientId];
    if (first) {
      // The pointer can be followed unchecked because StoreTransferImport has already refused rows
      // whose patient the ledger does not know.
      const TransferPatientState& state = *ledger.find(row.patientId);
      const bool replacing = row.shownAction == TransferAction::AlreadyPaid && !row.adding;
      p.patientId = row.patientId;
      // With 5000 paid in the month, 2000 of it by transfer, a new transfer of 3000 gives 8000
      // when adding and 5000 when replacing. The patient's first ticked row decides which; the
      // later rows only add their amounts.
      p.amount = replacing ? state.transferred : state.paid;
    }
    p.amount += t.amount;
    if (!p.paidOn.isValid() || p.paidOn < t.date) p.paidOn = t.date;
    // A payer who sent several transfers is named once, in the order the names first appear.
    if (!names[row.patientId].contains(t.payerName)) names[row.patientId] << t.payerName;
  }
  for (PatientPayment& p : payments) p.remarks = names.value(p.patientId).join("／").left(kRemarksLength);
  return payments.values();
}

QString payerKeyOf(const QString& name) { return PayerNameKey(name).left(60); }

}  // namespace

TransferPreviewOutdated::TransferPreviewOutdated()
    : ConflictError("一覧を表示した後に、他の端末で入金が変わった利用者があります。"
                    "一覧を読み直してから、もう一度取り込んでください。") {}

Money StoreTransferImport(Db& db, const TransferImportPlan& plan, Progress& progress) {
  const TransferLedger ledger =
      TransferLedger::Read(db, plan.billingMonth, plan.account, plan.from, plan.to);
  // The whole plan is checked before the first write, so one changed row refuses the import as a
  // whole.
  Money total;
  for (const TransferImportPlan::Row& row : plan.ticked) {
    const Transfer& transfer = plan.transfers.at(row.index);
    const TransferAction now = actionNow(row, transfer, ledger);
    // An unchanged action is not enough: a row that was shown with an action that cannot be stored
    // is refused as well.
    if (now != row.shownAction || !storable(now)) throw TransferPreviewOutdated();
    total += transfer.amount;
  }
  const QList<PatientPayment> payments = patientPayments(plan, ledger);
  // Progress counts patients, not transfers: three ticked rows of one patient count as one.
  progress.setTotal(static_cast<int>(payments.size()));
  sendPayments(db, plan.billingMonth, payments);
  progress.throwIfCancelled();
  sendRecords(db, plan);
  std::vector<std::int32_t> patients;
  patients.reserve(payments.size());
  for (const PatientPayment& p : payments) patients.push_back(p.patientId);
  // Starts at the following month, because the billing month's own balance rows were written
  // together with the payments.
  PropagateBalancesForPatients(db, patients, plan.billingMonth.addMonths(1));
  progress.setDone(static_cast<int>(payments.size()));
  return total;
}

Money ImportTransfers(Db& db, const TransferImportPlan& plan, Progress& progress) {
  Money total;
  RunWrite(db, [&](Db& db) {
    NameOperation(db, operation_name::kTransferImport, plan.fileName);
    RefuseClosedMonth(db, plan.billingMonth);
    total = StoreTransferImport(db, plan, progress);
    progress.throwIfCancelled();
    // Asked again after the storing but still inside the write, so that a month found closed only
    // by now also stops the import.
    RefuseClosedMonth(db, plan.billingMonth);
  });
  return total;
}

QStringList RememberedPayerNames(Db& db, std::int32_t patientId) {
  QSqlQuery q = db.query("SELECT PAYER_NAME FROM HOSEIKYU_PAYER_NAME WHERE PATIENT_ID = ?"
                         " ORDER BY REMEMBERED_AT, PAYER_NAME",
                         {patientId});
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  // next() returns false at the end of the rows and on an error alike; this check tells them
  // apart, so a broken read does not pass for a short list.
  CheckQuery(q);
  return names;
}

// A name whose key the patient already has replaces the stored spelling and time instead of adding
// a row, which also moves it to the end of RememberedPayerNames.
void RememberPayerName(Db& db, std::int32_t patientId, const QString& payerName) {
  RunWrite(db, [&](Db& write) {
    write.execPrepared("UPDATE OR INSERT INTO HOSEIKYU_PAYER_NAME"
                       " (PATIENT_ID, PAYER_KEY, PAYER_NAME, REMEMBERED_AT)"
                       " VALUES (?, ?, ?, CURRENT_TIMESTAMP) MATCHING (PATIENT_ID, PAYER_KEY)",
                       {patientId, payerKeyOf(payerName), payerName.left(kPayerNameLength)});
  });
}

// Deletes by key, so a different spelling with the same key removes the name too; when none
// matches, nothing is deleted.
void ForgetPayerName(Db& db, std::int32_t patientId, const QString& payerName) {
  RunWrite(db, [&](Db& write) {
    write.execPrepared("DELETE FROM HOSEIKYU_PAYER_NAME WHERE PATIENT_ID = ? AND PAYER_KEY = ?",
                       {patientId, payerKeyOf(payerName)});
  });
}
