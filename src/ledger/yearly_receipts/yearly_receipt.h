#pragma once
// 年間領収書（医療費控除用）: per patient and calendar year, every payment
// made in the year (by the payment's date, not the service month), what it
// settled line by line (service month, provider, class, 介護保険 share, 自費,
// その他) with the amount that counts for 医療費控除, and the totals.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/medical_deduction/deduction_rule.h"
#include "ledger/statements/receipt_numbers.h"

class Db;

struct YearlyReceiptLine {
  bool firstOfPayment = false;  // the payment's date and amount go on this line
  QDate paidOn;
  Money paymentAmount;
  // What was settled: a service month and provider, or a text for the
  // opening balance, money paid back and a credit left.
  QDate serviceMonth;
  QString providerName;
  QString label;  // set instead of a provider for the other kinds of line
  ServiceClass serviceClass = ServiceClass::Unset;
  bool hasClass = false;  // a billed row's line
  Money care, selfPay, other;
  Money deductible;
  Money settled() const { return care + selfPay + other; }
};

struct YearlyReceipt {
  std::int32_t patientId = 0;
  QString patientCode;
  QString familyName;
  QString firstName;
  int year = 0;
  QString planOffice;  // 居宅介護支援事業者名; empty when not set
  bool hasWelfare = false;  // a 福祉系 line: the plan office is printed
  QList<YearlyReceiptLine> lines;
  int payments = 0;
  Money paidTotal;
  Money deductibleTotal;
  QString paymentsFingerprint;  // of the year's payments (PaymentsFingerprint)
  ReceiptNumber number;         // set by the run that issues it
};

struct YearlyReceiptRequest {
  int year = 0;
  QDate issueDate;
  // The patients by code in the order of their pages; nothing: every
  // listed patient.
  std::optional<QStringList> codes;
  // Or by id, as the balance list gives them (codes win when both are set).
  std::optional<QList<std::int32_t>> patientIds;
};

struct YearlyReceiptRun {
  QList<YearlyReceipt> receipts;  // patients with a payment in the year
  int skipped = 0;                // patients asked for without one
  QString problem;                // why nothing may be written; empty: fine
  QStringList warnings;           // written all the same: providers 未設定
};

// Reads the year's payments and what they settled of the bills up to the
// year's December, with the office's 医療費控除 settings.  Throws DbError.
YearlyReceiptRun ReadYearlyReceipts(Db& db, const YearlyReceiptRequest& request);

// The log entry of a run that issues `receipts` of `year` to `target` (the
// file; empty for paper), and the receipts it numbers.
StatementRunLog YearlyRunLog(int year, const QList<YearlyReceipt>& receipts, const QString& target);
QList<ReceiptToIssue> YearlyReceiptsToIssue(const QList<YearlyReceipt>& receipts);

// The receipts with the numbers the run gave them.
QList<YearlyReceipt> WithReceiptNumbers(QList<YearlyReceipt> receipts,
                                        const QHash<std::int32_t, ReceiptNumber>& numbers);
