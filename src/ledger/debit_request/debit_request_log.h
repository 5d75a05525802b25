#pragma once
// Each debit request written is logged in the program's tables: the file,
// the debit date, the time, and a row per debit with the patient, the
// account and the amount sent (HOSEIKYU_DEBIT_REQUEST, _ROW).  The result
// import compares the bank's result with it and takes the year of the
// result's debit date (MMDD only) from it.

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/debit_request/debit_request.h"

class Db;

// What one patient's debit asked the bank for.
struct RequestedDebit {
  QString bankCode;
  QString branchCode;
  QString accountType;
  QString accountNumber;
  QString customerNumber;
  Money amount;
};

// Inside the caller's transaction: logs the request, returns its id.
std::int32_t LogDebitRequest(Db& db, const DebitRequest& request, const QString& fileName);

// The debits of the last request logged for the debit date, by patient;
// empty when none was.
QHash<std::int32_t, RequestedDebit> RequestedDebits(Db& db, const QDate& debitDate);

// The debit date of a result file that gives only month and day: the date of
// a logged request with that month and day (the one nearest `month` when
// several years have one); else the year that puts it nearest the middle of
// `month`.  Nothing when the day exists in none of those years.
std::optional<QDate> ResultDebitDate(Db& db, int monthOfYear, int day, const QDate& month);

// The written request: what was sent, and the log's id.
struct WrittenDebitRequest {
  DebitRequest request;
  std::int32_t requestId = 0;
};

// Reads the settings and the month's request, writes the file and logs it,
// in one write: nothing is written or logged when the settings lack what the
// file needs, no patient is to be debited, or the file cannot be written
// (InputError, DbError).  `debitDate` nothing: the settings' day.
WrittenDebitRequest WriteDebitRequest(const QString& path, const QDate& billingMonth,
                                      std::optional<QDate> debitDate);
