#pragma once
// Each debit request written is logged in the program's tables: the file,
// the debit date, the time, and a row per debit with the patient, the
// account and the amount sent (HOSEIKYU_DEBIT_REQUEST, _ROW).  The result
// import compares the bank's result with it and takes the year of the
// result's debit date (MMDD only) from it.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/debit_request/debit_request.h"
#include "ledger/debit_request/debit_settings.h"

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

// A request as logged: when it was written, for which month and debit
// date, how many debits and their total.
struct LoggedDebitRequest {
  std::int32_t requestId = 0;
  QDate billingMonth;
  QDate debitDate;
  QDateTime writtenAt;
  int count = 0;
  Money total;
};

// The last request logged for the billing month (its first day); nothing
// when none was.
std::optional<LoggedDebitRequest> LastDebitRequestOfMonth(Db& db, const QDate& billingMonth);

// An earlier request named for the user: "令和8年11月分の依頼データは
// 2026/11/20 10:15 に作成しています（引落日 2026/11/27、4件 16,700円）。"
QString EarlierDebitRequestText(const LoggedDebitRequest& request);

// What stands in the way of the month's request before it is written, read
// on one connection.
struct DebitRequestPrecheck {
  QDate debitDate;          // the one given, else the settings'
  QString settingsProblem;  // DebitSettingsProblem's; empty when none
  DebitDateCheck timing;    // the debit date against today
  std::optional<LoggedDebitRequest> earlier;  // the month's last request logged
};

DebitRequestPrecheck PrecheckDebitRequest(Db& db, const QDate& billingMonth,
                                          std::optional<QDate> debitDate, const QDate& today);

// The written request: what was sent, and the log's id.
struct WrittenDebitRequest {
  DebitRequest request;
  std::int32_t requestId = 0;
};

// Reads the settings and the month's request, writes the file and logs it,
// in one write: nothing is written or logged when the settings lack what the
// file needs, no patient is to be debited, the file cannot be written, or a
// request of the month was logged before and is not `againAfter`, the one
// the user chose to write the month again after (InputError, DbError).
// `debitDate` nothing: the settings' day.  A second request leaves the
// first one logged.
WrittenDebitRequest WriteDebitRequest(const QString& path, const QDate& billingMonth,
                                      std::optional<QDate> debitDate,
                                      std::optional<std::int32_t> againAfter = std::nullopt);
