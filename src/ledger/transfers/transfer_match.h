#pragma once
// Which patient each transfer of a bank file is from, and why.  The ledger
// of the billing month is read once for all patients (their kana, the
// account holder's kana, the payer names the office confirmed for them,
// what they owe, the month's bill and the open months), and each transfer
// is matched against it in memory:
//  1. a payer name the office remembered for a patient (a family member
//     paying under their own name);
//  2. the payer name against the patient's kana and the account holder's
//     kana, both reduced by PayerNameKey (a name cut at 48 characters is
//     the start of the patient's);
//  3. the amount: what the patient owes at the end of the month, the
//     month's bill, or the oldest open months together.
// A name that fits several patients names one only when the amount fits
// exactly one of them; otherwise the office decides.  The amount alone
// names nobody: many patients owe the same.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/transfers/transfer_file.h"

class Db;

// A patient and the month's ledger as it stands.
struct TransferPatientState {
  std::int32_t patientId = 0;
  QString code;
  QString familyName;
  QString firstName;
  QString kana;        // half-width, as a payer name (PayerNameOfKana)
  QString holderKana;  // 口座情報's 預金者名; empty without an account
  Money owed;          // the balance at the end of the month
  Money monthBill;     // the month's 請求額
  // What the open months come to, oldest first: the oldest open month
  // alone, with the next, ..., all of them (= owed).
  QList<Money> openSums;
  Money paid;          // the month's payments
  Money transferred;   // of them, stored by earlier transfer imports
  // A payment of the month that no transfer import stored (typed, or
  // changed by hand since).
  bool holdsOtherPayment() const { return paid != transferred; }
};

enum class TransferAction {
  Import,           // 取込: stored when ticked
  AlreadyPaid,      // 入金済: the month holds another payment; add or replace
  AlreadyImported,  // 取込済: stored before; never again
  NoPatient,        // 未照合: nobody, or nobody for sure
};
QString TransferActionText(TransferAction action);

enum class TransferEvidence { None, Remembered, Name, NameAndAmount, Hand };

struct TransferProposal {
  Transfer transfer;
  std::optional<TransferPatientState> patient;
  TransferEvidence evidence = TransferEvidence::None;
  TransferAction action = TransferAction::NoPatient;
  QString reason;  // what the screen and the command show
  // Patients a name fits when it fits several.
  QList<std::int32_t> candidates;
  bool amountIsOwed = false;  // the amount equals what the patient owes
};

class TransferLedger {
 public:
  // Every patient with the month's ledger, the remembered payer names and
  // the transfers stored before into `account` between `from` and `to`.
  // Throws DbError.
  static TransferLedger Read(Db& db, const QDate& billingMonth, const TransferAccount& account,
                             const QDate& from, const QDate& to);

  const TransferPatientState* find(std::int32_t patientId) const;
  const TransferPatientState* findByCode(const QString& code) const;
  const QHash<std::int32_t, TransferPatientState>& patients() const { return patients_; }
  QDate billingMonth() const { return month_; }

  // The patients the key names by a remembered payer name, and by kana.
  QList<std::int32_t> rememberedFor(const QString& payerKey) const;
  QList<std::int32_t> namedBy(const QString& payerName) const;
  bool imported(const Transfer& transfer) const;

  // For tests and the benchmark: a ledger built by hand.
  void addPatient(const TransferPatientState& patient);
  void remember(std::int32_t patientId, const QString& payerName);
  void addImported(const Transfer& transfer);

 private:
  static QString importedKey(const Transfer& transfer);
  static QString inquiryKey(const QString& inquiryNumber);

  QDate month_;
  QHash<std::int32_t, TransferPatientState> patients_;
  QHash<QString, std::int32_t> byCode_;
  QHash<QString, QList<std::int32_t>> byNameKey_;
  QHash<QString, QList<std::int32_t>> remembered_;
  // Transfers stored before, by date, amount and payer: each with its 照会番号.
  QHash<QString, QStringList> imported_;
};

// Why the amount fits the patient ("残高と同額", "当月請求と同額",
// "古い2か月分と同額", "残高より多い"); empty when it does not.
QString AmountFit(const TransferPatientState& patient, Money amount);

// Each transfer of the file matched, in file order.
QList<TransferProposal> ProposeTransfers(const QList<Transfer>& transfers,
                                         const TransferLedger& ledger);

// A transfer given to a patient by the office.
TransferProposal AssignTransfer(const Transfer& transfer, const TransferPatientState& patient,
                                const TransferLedger& ledger);
