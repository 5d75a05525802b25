#pragma once
// A patient's payment of a billing month.  The ledger holds one payment row
// per patient and month: storing a payment deletes the month's payment rows
// and inserts one with the next id (the largest nyukin_id plus one, taken
// after the deletion; 0 in an empty table) and no provider.

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "core/payment_means.h"
#include "ledger/balances/balance.h"
#include "ledger/history/change_history.h"

class Db;

struct MonthPayment {
  std::int32_t patientId = 0;
  QDate month;    // the billing month the payment settles
  QDate paidOn;   // nyukin_date: the day the money was received or debited
  Money amount;
  QString remarks;  // stored as the empty text when empty
  // How the money came; nothing stores none, and the payment then reads by
  // its remarks (MeansOfStoredPayment).
  std::optional<PaymentMeans> means;
  // What the change history says did it.
  QString operation = operation_name::kTypedPayment;
};

// The rule as PSQL statements (month_payment.sql), for a block that stores
// many payments at once: each name is the SQL of the block's value (a parameter or a
// variable written ": NAME", which Qt does not take for a placeholder of its
// own) of the patient, the billing month, the entry day, the amount
// (NUMERIC(18,4)) and the remarks; `newIdVariable` names an INTEGER variable
// the block declares for the new row's id.
struct MonthPaymentSql {
  QString patient;
  QString month;
  QString paidOn;
  QString amount;
  QString remarks;
  QString means;
  QString newIdVariable;
};
QString StoreMonthPaymentPsql(const MonthPaymentSql& names);

// Stores the payment, writes the month's balance row by the one writer and
// carries it into the later months (StoreMonthBalance), on the caller's
// handle in one round trip.  Returns the month's balance row as stored.
// Throws InputError for a balance beyond the range of money, DbError.
MonthBalance StoreMonthPaymentAndBalance(Db& db, const MonthPayment& payment);

// A payment typed into the balance list, in one write of its own: the
// patient's payment of the month becomes `amount`, received on `paidOn`
// (the list's 入金日, today unless the office typed another day) by `means`
// (the list's 入金方法, 現金 unless the office chose another), and the
// month's balance row and every later month follow
// (StoreMonthPaymentAndBalance, one round trip).
// Returns the month's balance row as stored.  While another workstation
// holds the same rows the write waits a few seconds, then gives up; a new
// id stored elsewhere meanwhile is taken again once (RunWrite).  Throws
// DbError.
MonthBalance EnterTypedPayment(std::int32_t patientId, const QDate& month, Money amount,
                               const QDate& paidOn, PaymentMeans means = PaymentMeans::Cash);

// The same on the caller's handle, inside the caller's transaction.
MonthBalance EnterTypedPayment(Db& db, std::int32_t patientId, const QDate& month, Money amount,
                               const QDate& paidOn, PaymentMeans means = PaymentMeans::Cash);
