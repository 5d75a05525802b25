#pragma once
// What the ledger card shows of one patient: the patient, and every zandaka,
// seikyu and nyukin row of the patient, read in one snapshot by a fixed
// number of statements however many months there are; then grouped into the
// card's lines, one per billing month.

#include <QDate>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/claim_type.h"
#include "core/money.h"

class Db;

struct CardPatient {
  std::int32_t id = 0;
  bool found = false;  // the billing product still has the patient
  QString code;
  QString familyName;
  QString firstName;
  QString familyKana;
  QString firstKana;
  QString sexCode;
  QDate birthday;
};

// A zandaka row as stored; NULL amounts are empty.
struct CardBalanceRow {
  QDate claimDate;
  std::optional<Money> previousBalance;
  std::optional<Money> billed;
  std::optional<Money> paid;
  std::optional<Money> carriedForward;  // the balance the month passes on
};

struct CardBilledRow {
  std::int32_t id = 0;
  QDate claimDate;
  QDate serviceMonth;
  std::optional<std::int32_t> claimType;
  QString providerId;
  QString providerName;
  std::optional<Money> amount;
  QString remarks;
};

struct CardPaidRow {
  std::int32_t id = 0;
  QDate claimDate;
  QDate paidOn;
  std::optional<Money> amount;
};

struct LedgerCardRows {
  CardPatient patient;
  std::vector<CardBalanceRow> balances;  // by claim date
  std::vector<CardBilledRow> billed;     // by claim date, service month, type, id
  std::vector<CardPaidRow> paid;         // by claim date, id
};

// Reads the patient and the patient's ledger rows on the caller's handle;
// inside one transaction (ReadLedgerCard) all of it shows one moment even
// while another desk writes.  Throws DbError.
LedgerCardRows ReadLedgerCardRows(Db& db, std::int32_t patientId);

// One line of the card: a claim date that has a zandaka row, seikyu rows or
// nyukin rows.  A claim date that is not a first of a month is a line of its
// own, beside its month's.
struct CardMonth {
  QDate claimDate;
  std::optional<CardBalanceRow> balance;  // the stored balance row, if any
  std::optional<Money> careBilled;        // seikyu rows of claim type 1; none: no such row
  std::optional<Money> selfPaidBilled;    // seikyu rows of claim type 2; none: no such row
  Money billedRowsSum;                    // seikyu rows of every type
  Money paidRowsSum;
  std::optional<QDate> paidOn;            // the latest payment date of the month
  std::vector<std::size_t> billedRows;    // indexes into LedgerCardRows::billed
  std::vector<std::size_t> paidRows;      // indexes into LedgerCardRows::paid

  // What the line shows as billed and paid: the stored balance row's amounts
  // (empty when NULL), or for a month without one the sums of its rows.
  std::optional<Money> billedShown() const;
  std::optional<Money> paidShown() const;
};

std::vector<CardMonth> CardMonths(const LedgerCardRows& rows);

// From and to months, each the first of its month; an end left out is open.
struct CardPeriod {
  std::optional<QDate> from;
  std::optional<QDate> to;
  bool contains(const QDate& claimDate) const;
};

struct CardTotals {
  std::optional<Money> careBilled;  // none when no month shown has such rows
  std::optional<Money> selfPaidBilled;
  Money billed;  // billed as shown, NULL counting as 0
  Money paid;
  // The balance carried out of the period: that of its latest stored row.
  std::optional<Money> balance;
};

CardTotals TotalsOf(const std::vector<const CardMonth*>& months);

// "ggge年m月"; a date that is not the first of its month also names its day.
QString CardMonthText(const QDate& claimDate);
// The same for paper: an era's first year is 元年.
QString PrintedCardMonthText(const QDate& claimDate);
