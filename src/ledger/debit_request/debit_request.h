#pragma once
// The month's debit request: which patients the bank is asked to debit, how
// much, from which account, and who is left out and why.  Every patient is
// read in one statement, with the account in force, the month's balance
// row and the account of the patient's last request before the debit date.
//
// Listed are the patients with an account, and those without one who owe
// something.  A patient is debited when the account is in force and not
// stopped, and the amount is above 0, whole yen and of 10 digits at most;
// and its customer number (the patient code unless the account gives one)
// is of 1 to 20 digits, as the bank's result gives it back.
// The amount is, by the settings, the balance due at the month's end as the
// balance list shows it (差引残高) or the month's bill.
//
// 新規コード: 1 for a patient never requested before the debit date, 2 when
// bank, branch, type or number differ from the last request's, 0 otherwise.

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/debit_request/debit_settings.h"

class Db;

// The largest amount the file's 10 digits hold.
inline constexpr Money kLargestDebitAmount = Money::fromYen(9'999'999'999);

enum class DebitLeftOutReason {
  NoAccount,    // 口座なし
  Stopped,      // 引落停止
  NothingOwed,  // 請求なし
  Credit,       // 過入金
  TooLarge,     // 10桁超
  Fraction,     // 1円未満の端数
  HolderName,   // 預金者名が銀行の文字でない
  CustomerNumber,  // 顧客番号 (the patient code by default) not of 1 to 20 digits
};

struct DebitRequestRow {
  std::int32_t patientId = 0;
  QString patientCode;
  QString familyName;
  QString firstName;
  PatientAccount account;
  QString customerNumber;  // as sent: the account's, or the patient code
  Money amount;
  QChar newCode;           // '1', '2' or '0'
};

struct DebitLeftOut {
  std::int32_t patientId = 0;
  QString patientCode;
  QString familyName;
  QString firstName;
  std::optional<Money> amount;  // nothing: no balance row up to the month
  DebitLeftOutReason reason = DebitLeftOutReason::NoAccount;
  QString reasonText;           // 口座なし, 引落停止（…）, ...
};

struct DebitRequest {
  QDate billingMonth;
  QDate debitDate;
  QList<DebitRequestRow> rows;
  QList<DebitLeftOut> leftOut;
  Money total;
};

// The statement BuildDebitRequest runs, its parameters the billing month
// and the debit date.
QString DebitRequestStatement();

// Reads the month's request; throws DbError.
DebitRequest BuildDebitRequest(Db& db, const QDate& billingMonth, const QDate& debitDate,
                               DebitAmountBasis basis);

// The text of a reason without its detail.
QString DebitLeftOutReasonText(DebitLeftOutReason reason);
