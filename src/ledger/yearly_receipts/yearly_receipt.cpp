/*
 * Builds the receipts of a calendar year from the payments dated in it and the debts those
 * payments settled. ReadYearlyReceipts chooses the patients, reads the settlements and the
 * deduction context in one transaction, and lets PaymentLines break each payment into printed
 * lines whose amounts it adds up. A reason not to issue is returned as text in the run's
 * `problem`, which callers must look at before they use the receipts. The remaining functions
 * prepare a finished list for the run log and for numbering, and put the numbers into it.
 */
#include "ledger/yearly_receipts/yearly_receipt.h"

#include <QHash>
#include <QMap>
#include <algorithm>

#include "core/billing_month.h"
#include "core/claim_type.h"
#include "db/database.h"
#include "ledger/allocation/payment_settlements.h"
#include "ledger/medical_deduction/deduction_settings.h"
#include "ledger/patients/patients.h"

namespace {

// The lines of one payment: a line per service month and provider of the
// rows settled, in the order they were settled, then the other kinds.
QList<YearlyReceiptLine> PaymentLines(const PaymentSettlement& payment,
                                      const DeductionContext& context, QStringList* unset,
                                      bool* welfare) {
  QList<YearlyReceiptLine> lines;
  for (const SettledDebt& debt : payment.settled) {
    // Opening balances and money paid back have no service month or provider to group by: each
    // becomes one labelled line, without a class and with nothing deductible.
    if (debt.kind == DebtKind::Opening || debt.kind == DebtKind::PaidBack) {
      YearlyReceiptLine line;
      line.label = debt.kind == DebtKind::Opening
                       ? QStringLiteral("繰越残高")
                       : QStringLiteral("ご返金 (%1)")
                             .arg(PrintedEraText(debt.billingMonth, EraTextPart::Month));
      line.other = debt.amount;
      lines << line;
      continue;
    }
    // Holds positions in `lines` rather than pointers, since appending may move the lines. It
    // starts empty for each debt, so the same month and provider settled under two debts gives two
    // lines.
    QMap<QPair<QDate, QString>, int> lineOf;
    for (const SettledRow& row : debt.rows) {
      const QPair<QDate, QString> key(row.serviceMonth, row.providerId);
      auto it = lineOf.constFind(key);
      if (it == lineOf.cend()) {
        YearlyReceiptLine line;
        line.serviceMonth = row.serviceMonth;
        line.providerName = row.providerName.isEmpty() ? row.providerId : row.providerName;
        // The first row of a month and provider sets the line's class; later rows only add
        // amounts.
        line.serviceClass = ClassOfRow(context, row);
        line.hasClass = true;
        if (line.serviceClass == ServiceClass::Welfare) *welfare = true;
        lines << line;
        it = lineOf.insert(key, int(lines.size()) - 1);
      }
      YearlyReceiptLine& line = lines[it.value()];
      // Care of 1000 and self-pay of 300 for the same month and provider end up on one line, whose
      // settled() is 1300.
      if (row.claimType == kClaimTypeCare) line.care += row.amount;
      else if (row.claimType == kClaimTypeSelfPay) line.selfPay += row.amount;
      else line.other += row.amount;
      // The deductible part is worked out row by row, before the claim types are merged in the
      // line; `unset` gathers what the warning at the end of the run is made from.
      line.deductible += DeductibleOfRow(context, payment.patientId, row, unset);
    }
  }
  if (payment.creditLeft > Money()) {
    YearlyReceiptLine line;
    line.label = QStringLiteral("お預り金 (次回以降に充当)");
    line.other = payment.creditLeft;
    lines << line;
  }
  // A payment that settled nothing and left no credit still gets an empty line, so that first() is
  // valid and the payment's date and amount have a place to stand.
  if (lines.isEmpty()) lines << YearlyReceiptLine{};
  lines.first().firstOfPayment = true;
  lines.first().paidOn = payment.paidOn;
  lines.first().paymentAmount = payment.amount;
  return lines;
}

}  // namespace

YearlyReceiptRun ReadYearlyReceipts(Db& db, const YearlyReceiptRequest& request) {
  YearlyReceiptRun run;
  const QDate first(request.year, 1, 1), last(request.year, 12, 31);
  // Covers all the reads below, so that patients, settlements and settings are taken together.
  Transaction snapshot(db);
  const QList<PatientRecord> listed = ReadPatients(db, PatientScope::Listed);
  QList<PatientRecord> asked;
  if (request.codes) {
    QHash<QString, PatientRecord> byCode;
    for (const PatientRecord& p : listed) byCode.insert(p.code.trimmed(), p);
    QStringList unknown;
    // Keeps the order asked for and drops repeats: "12, 7, 12" gives the patients 12 and 7.
    // Unknown codes are all collected first, so that the message can name them together.
    for (const QString& code : *request.codes) {
      const auto it = byCode.constFind(code.trimmed());
      if (it == byCode.cend()) unknown << code.trimmed();
      else if (!std::any_of(asked.begin(), asked.end(),
                            [&](const PatientRecord& p) { return p.id == it->id; }))
        asked << *it;
    }
    if (!unknown.isEmpty()) {
      run.problem = QStringLiteral("一覧にない利用者コードです: %1").arg(unknown.join(", "));
      return run;
    }
  } else if (request.patientIds) {
    QHash<std::int32_t, PatientRecord> byId;
    for (const PatientRecord& p : listed) byId.insert(p.id, p);
    // take() removes the patient from the hash, so an id given twice counts once. Ids not in the
    // list are passed over without a message, unlike codes.
    for (std::int32_t id : *request.patientIds)
      if (byId.contains(id)) asked << byId.take(id);
  } else {
    asked = listed;
  }
  QList<std::int32_t> ids;
  for (const PatientRecord& p : asked) ids << p.id;

  // The bills are bounded by month, the payments by date: for 2024, a credit dated 5 January 2025
  // is left out even where it settles a bill of December 2024.
  const QList<PaymentSettlement> payments = ReadPaymentSettlements(
      db, {.upToMonth = QDate(request.year, 12, 1), .patientIds = ids},
      [&](const AllocationPiece& p) { return p.creditDate >= first && p.creditDate <= last; });
  const DeductionContext context = ReadDeductionContext(db, payments, ids);
  // Points into `payments`, which must stay unchanged and alive for as long as this is used.
  QHash<std::int32_t, QList<const PaymentSettlement*>> byPatient;
  for (const PaymentSettlement& p : payments) byPatient[p.patientId] << &p;

  QStringList unset, nameless;
  for (const PatientRecord& patient : asked) {
    const QList<const PaymentSettlement*> own = byPatient.value(patient.id);
    if (own.isEmpty()) {
      ++run.skipped;
      continue;
    }
    YearlyReceipt receipt;
    receipt.patientId = patient.id;
    receipt.patientCode = patient.code.trimmed();
    receipt.familyName = patient.familyName.trimmed();
    receipt.firstName = patient.firstName.trimmed();
    // Either part of the name is enough; only a patient with both empty holds up the run.
    if (receipt.familyName.isEmpty() && receipt.firstName.isEmpty()) nameless << receipt.patientCode;
    receipt.year = request.year;
    receipt.planOffice = context.plans.value(patient.id).planOffice;
    for (const PaymentSettlement* payment : own) {
      ++receipt.payments;
      receipt.paidTotal += payment->amount;
      for (const YearlyReceiptLine& line :
           PaymentLines(*payment, context, &unset, &receipt.hasWelfare)) {
        receipt.deductibleTotal += line.deductible;
        receipt.lines << line;
      }
    }
    // Must follow the loop above, since the fingerprint takes in the finished total.
    receipt.paymentsFingerprint = PaymentsFingerprint(own, receipt.paidTotal);
    run.receipts << receipt;
  }
  // Having no receipts is reported first. In the nameless case the receipts stay in the run, so a
  // filled list alone does not mean that it may be issued.
  if (run.receipts.isEmpty()) {
    run.problem = QStringLiteral("%1年中にご入金のある利用者はいません。年間領収書は発行しません。")
                      .arg(request.year);
  } else if (!nameless.isEmpty()) {
    run.problem = QStringLiteral("氏名が登録されていない利用者がいます (利用者コード: %1)。\n"
                                 "ホロネアで氏名を登録してから発行してください。")
                      .arg(nameless.join(QStringLiteral(", ")));
  }
  if (const QString warning = UnsetProvidersWarning(unset); !warning.isEmpty())
    run.warnings << warning;
  return run;
}

StatementRunLog YearlyRunLog(int year, const QList<YearlyReceipt>& receipts, const QString& target) {
  StatementRunLog log{.period = QDate(year, 1, 1),
                      .kind = QStringLiteral("yearly"),
                      .receiptKind = ReceiptKind::Year,
                      .patientIds = {},
                      .target = target};
  for (const YearlyReceipt& r : receipts) log.patientIds << r.patientId;
  return log;
}

QList<ReceiptToIssue> YearlyReceiptsToIssue(const QList<YearlyReceipt>& receipts) {
  QList<ReceiptToIssue> issued;
  for (const YearlyReceipt& r : receipts)
    issued << ReceiptToIssue{
        .patientId = r.patientId, .fingerprint = r.paymentsFingerprint, .amount = r.paidTotal};
  return issued;
}

// Works on its own copy of the list. A patient without an entry in `numbers` gets a default
// ReceiptNumber, which also replaces one set before.
QList<YearlyReceipt> WithReceiptNumbers(QList<YearlyReceipt> receipts,
                                        const QHash<std::int32_t, ReceiptNumber>& numbers) {
  for (YearlyReceipt& r : receipts) r.number = numbers.value(r.patientId);
  return receipts;
}
