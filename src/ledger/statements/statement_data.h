#pragma once
// What one patient's statement of a billing month says, read from the
// ledger: the month's billed rows, its payment and the balance carried in.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/claim_type.h"
#include "core/money.h"
#include "ledger/allocation/payment_settlements.h"
#include "ledger/statements/receipt_numbers.h"

class Db;

enum class StatementKind {
  Both,     // 請求書兼領収書
  Invoice,  // 請求書 only
  Receipt,  // 領収書 only
};

QString StatementKindTitle(StatementKind kind);

struct Statement;

// Whether a patient gets a page of this kind: something billed or paid, and
// for a receipt alone a payment.
bool StatementHasPage(const Statement& statement, StatementKind kind);

struct StatementLine {
  QDate serviceMonth;     // the first day of the month of service
  QString providerName;   // the provider's name, or its id when it is gone
  bool providerMissing = false;  // no PROVIDER row has the line's provider id
  int claimType = 0;
  QString remarks;        // printed for rows entered by hand
  Money amount;
};

struct Statement {
  std::int32_t patientId = 0;
  QString patientCode;
  QString familyName;
  QString firstName;
  QDate month;  // the billing month
  QList<StatementLine> lines;
  Money previousBalance;
  Money paid;
  QDate paidOn;  // the day the payment was entered; null when none
  bool hasPayment = false;  // a payment other than 0 in the month
  // The month's payments (those above 0), each with what it settled of the
  // bills up to the month and the credit it left, in date order.
  QList<PaymentSettlement> receiptPayments;
  // 医療費控除: what of each receipt payment counts (in the order of
  // receiptPayments), the care-plan office printed when a 福祉系 row was
  // settled, and the providers met without a class.
  QList<Money> receiptDeductible;
  bool receiptSettledWelfare = false;
  QString planOffice;
  QStringList unsetProviders;
  // The receipt's number, set by the run that issues it; none on a page
  // without a receipt.
  ReceiptNumber receiptNumber;

  Money billed() const;
  Money balance() const { return previousBalance + billed() - paid; }
  // The month's billing by kind: care insurance co-payment, self-pay, other.
  Money billedOfKind(int claimType) const;
  Money billedOther() const;
  // Nothing billed and nothing paid in the month: no page.
  bool isEmpty() const { return lines.isEmpty() && !hasPayment; }
};

// The 但し書き of a receipt, after what its payments settled: 「令和8年10月分・
// 11月分 介護サービス利用料として」, the opening balance as 繰越残高分, a credit
// left as お預り金.
QString ReceiptPurposeText(const QList<PaymentSettlement>& payments);

// Every listed patient's statement of `month` (patients with SHOW_FLAG=1, in
// the balance list's order), or those of `patientIds` among them, read in a
// few statements over one consistent view of the ledger; a short list reads
// only its patients' rows.  Throws DbError.
QList<Statement> ReadStatements(Db& db, const QDate& month,
                                const std::optional<QList<std::int32_t>>& patientIds = std::nullopt);
