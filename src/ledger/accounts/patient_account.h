#pragma once
// The patients' bank accounts for the automatic debit (口座情報), in the
// program's own tables: HOSEIKYU_ACCOUNT holds the one account in force per
// patient, HOSEIKYU_ACCOUNT_HISTORY every version of it, the one in force
// included.  A change stores a new version; storing what is in force
// already stores nothing.

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/bank_kana.h"
#include "core/errors.h"

class Db;

struct PatientAccount {
  std::int32_t patientId = 0;
  QString bankCode;        // 金融機関コード, 4 digits
  QString branchCode;      // 支店コード, 3 digits
  QString accountType;     // 預金種目: "1" 普通, "2" 当座, "9" その他
  QString accountNumber;   // 口座番号, 7 digits
  QString holderName;      // 預金者名, in the bank's characters
  QString customerNumber;  // 顧客番号; empty: the patient code
  bool stopped = false;    // 引落停止
  QString stopReason;

  // As read: the patient's code, the version and when it was stored.
  QString patientCode;
  int version = 0;
  QDateTime changedAt;

  // Whether the bank sees another account: bank, branch, type or number.
  bool sameBankAccount(const PatientAccount& other) const;
  // Whether anything stored differs.
  bool sameAs(const PatientAccount& other) const;
};

inline const BankTextField kHolderNameField{QStringLiteral("預金者名"), 30};

// 預金種目 by code: 普通, 当座, その他; empty for another code.
QString AccountTypeText(const QString& code);

// The bank's ゆうちょ銀行 code.
inline const QString kYuchoBankCode = QStringLiteral("9900");

// A ゆうちょ account as its passbook gives it: 記号 (5 digits) and 番号 (up
// to 8 digits, the last one 1).  Becomes bank 9900, branch the 2nd and 3rd
// digits of the 記号 followed by 8, account the 8-digit 番号 without its
// last digit.
struct YuchoAccount {
  QString branchCode;
  QString accountNumber;
};
// Throws InputError naming what is wrong, the field first by the names given
// (the screen's 記号 and 番号; the CSV file's columns).
YuchoAccount FromYuchoSymbolNumber(const QString& symbol, const QString& number,
                                   const QString& symbolField = QStringLiteral("記号"),
                                   const QString& numberField = QStringLiteral("番号"));
// The same, put into the account as bank 9900, its branch and number.
void SetYuchoAccount(PatientAccount& account, const QString& symbol, const QString& number,
                     const QString& symbolField = QStringLiteral("記号"),
                     const QString& numberField = QStringLiteral("番号"));

// Checks an account as typed or imported and puts it in the stored form:
// codes and number zero-padded on the left (a spreadsheet drops the zeros),
// 預金種目 also taken as 普通/当座/その他, the holder's name in the bank's
// characters, the customer number digits only (the bank's result gives it
// back as digits).  Throws InputError with the reason, the
// field named first ("支店コード: …").
void NormalizeAccount(PatientAccount& account);

// The customer number the bank gets for the patient.
QString EffectiveCustomerNumber(const PatientAccount& account, const QString& patientCode);

// The account in force of one patient; nothing when the patient has none.
std::optional<PatientAccount> ReadAccount(Db& db, std::int32_t patientId);
// Every account in force, by patient code.
QList<PatientAccount> ReadAccounts(Db& db);
// Every version of a patient's account, the newest first.
QList<PatientAccount> ReadAccountHistory(Db& db, std::int32_t patientId);

// Inside the caller's transaction: stores each account (normalised) that
// differs from the one in force as its patient's new version; rows go to
// the server a hundred at a time.
void StoreAccounts(Db& db, const QList<PatientAccount>& accounts);
// One account as one write on a new connection.
void SaveAccount(const PatientAccount& account);
