#pragma once
// The office's settings for the debit request, shared by every desk and kept
// in the database (HOSEIKYU_SETTING, section "debit"):
//   ConsignorCode   委託者コード, 10 digits, given by the bank or agency
//   ConsignorName   委託者名, in the bank's characters (40 at most)
//   Bank, Branch, AccountType, AccountNumber   the office's own account
//   DebitDay        the day of the month the banks debit (1 to 31; a day
//                   past the month's end is its last day)
//   Amount          Balance: 差引残高, the balance due at the month's end
//                   (the default); Bill: the month's bill
//   LineEnds        CRLF (the default) or None: what follows each record
//   BankNames       No (the default): bank and branch names left blank in the
//                   file; Yes: written from the zengin table
//   LeadDays        the bank business days the bank needs the file before
//                   the debit date (default 5)

#include <QDate>
#include <QString>

#include "core/bank_kana.h"
#include "core/errors.h"

class Db;

enum class DebitAmountBasis { Balance, Bill };

inline const BankTextField kConsignorNameField{QStringLiteral("委託者名"), 40};

// The business days the settings take for the bank's lead at the most.
inline constexpr int kLargestLeadDays = 30;

struct DebitSettings {
  QString consignorCode;
  QString consignorName;
  QString bankCode;
  QString branchCode;
  QString accountType = "1";
  QString accountNumber;
  int debitDay = 27;
  DebitAmountBasis amount = DebitAmountBasis::Balance;
  bool crlf = true;
  bool bankNames = false;
  int leadDays = 5;
};

// The stored settings; the defaults for those never stored.
DebitSettings ReadDebitSettings(Db& db);

// Checks and stores the settings in one transaction (the name converted to
// the bank's characters, codes zero-padded); throws InputError naming the
// field, or DbError.
void WriteDebitSettings(Db& db, DebitSettings settings);

// Puts typed settings in their stored form; throws InputError naming the
// field first ("委託者コード: …").
void NormalizeDebitSettings(DebitSettings& settings);

// Why a request cannot be written with these settings ("委託者コードが設定
// されていません…"); empty when it can.
QString DebitSettingsProblem(const DebitSettings& settings);

// The debit date of a billing month: the settings' day in the month (its
// last day when the month is shorter), moved to the next bank business day.
QDate DebitDateOfMonth(const QDate& billingMonth, const DebitSettings& settings);

// How a debit date stands today.
enum class DebitDateTiming { InTime, Late, Past };

struct DebitDateCheck {
  DebitDateTiming timing = DebitDateTiming::InTime;
  // The last day the file should reach the bank: the settings' business
  // days before the debit date.
  QDate latestDelivery;
  // The warning (Late) or the refusal (Past) naming the dates; empty when
  // in time.
  QString text;
};

// A debit date before `today` is past; one whose latest delivery day is
// before `today` is late.
DebitDateCheck CheckDebitDate(const QDate& debitDate, const DebitSettings& settings,
                              const QDate& today);
