#pragma once
// What each payment paid for, row by row: the allocation's pieces of the
// payments asked for, with each settled bill spread over its month's rows
// in the fixed order (allocation.h).  Receipts and the yearly statement
// read it.

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/money.h"
#include "ledger/allocation/allocation.h"

// The part of one billed row a payment settled.
struct SettledRow {
  std::int32_t billedRowId = 0;
  QDate serviceMonth;    // the first day of the month of service; null when unknown
  int claimType = 0;
  QString providerId;
  QString providerName;  // empty when no PROVIDER row has the id
  QString remarks;
  Money amount;
};

// One debt (or part of one) a payment settled.
struct SettledDebt {
  DebtKind kind = DebtKind::Bill;
  QDate billingMonth;        // the first day of the billing month; null for the opening balance
  Money amount;
  QList<SettledRow> rows;    // a bill's rows (those the piece reached); empty otherwise

  Money ofKind(int claimType) const;  // rows of that kind
  Money other() const;                // rows of any kind but care and self-pay
};

struct PaymentSettlement {
  std::int32_t patientId = 0;
  std::int32_t paymentId = 0;
  QDate paidOn;          // the payment's date (its billing month's first day when it has none)
  QDate enteredMonth;    // the billing month it is entered under
  Money amount;
  QList<SettledDebt> settled;  // oldest first
  Money creditLeft;      // what no debt of the scope took: carried to later bills
};

// The settlements of the payments that `wanted` picks (it sees each
// payment's pieces: CreditKind::Payment), in patient order, each patient's
// payments in date order.  Reads the allocation of the scope, then the rows
// of the months settled.  Throws DbError.
QList<PaymentSettlement> ReadPaymentSettlements(
    Db& db, const AllocationScope& scope,
    const std::function<bool(const AllocationPiece& piece)>& wanted);
