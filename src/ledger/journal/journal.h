#pragma once
// The journal entries (仕訳) of a period of billing months, as the office's
// accountant books what the ledger holds: a sale (借方 売掛金 / 貸方 売上)
// for each kind of billed amount, and a receipt (借方 the means' account /
// 貸方 売掛金) for the payments.  The billed rows and payments of the
// period's billing months are exactly those the 月次集計 adds up, so the
// sales come to its 請求額 and the receipts to its 入金額.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

#include "core/money.h"
#include "core/payment_means.h"
#include "ledger/journal/journal_settings.h"

class Db;

// The billing months from `first` to `last`, each the first of its month.
struct JournalPeriod {
  QDate first;
  QDate last;
};

// "令和8年12月" or "令和8年11月～令和8年12月".
QString JournalPeriodText(const JournalPeriod& period);

// A billed row: its patient, billing month, service month, kind and amount.
struct JournalBilled {
  std::int32_t patientId = 0;
  QDate billingMonth;
  QDate serviceMonth;  // null when the rows give none
  SaleKind kind = SaleKind::Other;
  Money amount;
};

struct JournalPaid {
  std::int32_t paymentId = 0;
  std::int32_t patientId = 0;
  QDate billingMonth;
  QDate paidOn;  // the billing month's first day when the row gives none
  PaymentMeans means = PaymentMeans::Cash;
  Money amount;
};

// What the entries name a patient by: its code and name.
struct JournalPatient {
  QString code;
  QString name;
};

struct JournalSource {
  JournalPeriod period;
  QList<JournalBilled> billed;
  QList<JournalPaid> paid;
  QHash<std::int32_t, JournalPatient> patients;
};

// The period's billed and paid rows, one statement each (and the patients'
// names when the settings name patients).  Throws DbError.
JournalSource ReadJournalSource(Db& db, const JournalPeriod& period, const JournalSettings& settings);

// One line of an entry: both sides of the same amount.
struct JournalSide {
  QString account;
  QString subAccount;
  QString taxCategory;
  Money tax;  // the tax within the amount, 0 unless taxable
};

struct JournalLine {
  JournalSide debit;
  JournalSide credit;
  Money amount;  // above 0
  QString memo;  // 摘要
};

struct JournalEntry {
  QDate date;
  bool sale = false;  // a sale, else a receipt
  QList<JournalLine> lines;
};

struct Journal {
  JournalPeriod period;
  QList<JournalEntry> entries;
  std::array<Money, 3> sales;  // by SaleKind; what was billed
  Money receipts;              // what was paid
  QHash<int, Money> receiptsByMeans;  // by PaymentMeans code

  Money salesTotal() const { return sales[0] + sales[1] + sales[2]; }
};

// The entries of the source by the settings: sales first, by date (and
// patient code), the kinds of one date and patient as one entry of a line
// each; then the receipts by date and means (and patient code and payment).
// A negative amount is booked on the opposite sides; zero amounts are left
// out.  Throws InputError for an amount with a fraction of a yen, naming
// what it belongs to.
Journal BuildJournal(const JournalSource& source, const JournalSettings& settings);

// The tax within an amount of a category: a tenth of the price for a
// category that names 10% (amount × 10 / 110, rounded down), else 0.
Money TaxWithin(const QString& category, Money amount);
