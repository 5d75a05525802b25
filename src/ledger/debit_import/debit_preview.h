#pragma once
// What the import of a debit result file would do with each of its records:
// the patient the customer number names, the patient's balance and payment
// of the billing month, and the action.  Every patient's state is read in
// one statement, whatever the number of records.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <cstdint>
#include <optional>

#include "ledger/debit_import/customer_match.h"
#include "ledger/debit_import/debit_result_file.h"
#include "core/money.h"
#include "ledger/debit_request/debit_request_log.h"

class Db;

// The remarks of a payment row stored from a debit result.
inline const QString kDebitRemarks = QStringLiteral("口座振替");

enum class DebitAction {
  Import,           // 取込: stored when ticked (ticked at first)
  AlreadyPaid,      // 入金済: the patient has a payment for the month
  AlreadyImported,  // 取込済: this debit is stored already; never again
  NotDebited,       // 振替不能: the bank did not debit; never stored
  NoPatient,        // 該当なし: no patient, or no single one, is named
};

QString DebitActionText(DebitAction action);

// A patient and the ledger of the billing month as it stands.
struct DebitPatientState {
  std::int32_t patientId = 0;
  QString code;
  QString familyName;
  QString firstName;
  // The balance of the month as the balance list shows it; nothing when the
  // patient has no balance row up to the month.
  std::optional<Money> balance;
  // The sum of the month's payments; nothing when there is none.
  std::optional<Money> paid;
  // The smallest and largest payment stored from a debit on the debit date.
  std::optional<Money> debitedLow;
  std::optional<Money> debitedHigh;
};

class DebitLedgerSnapshot {
 public:
  // Every patient of the billing product with the month's ledger, and the
  // customer numbers of the accounts and of the request logged for the
  // debit date; throws DbError.
  static DebitLedgerSnapshot Read(Db& db, const QDate& billingMonth, const QDate& debitDate,
                                  const CustomerNumberRule& rule);
  // The statement Read runs, executed with its values bound.
  static QSqlQuery Query(Db& db, const QDate& billingMonth, const QDate& debitDate);

  const DebitPatientState* find(std::int32_t patientId) const;
  const CustomerMatcher& matcher() const { return matcher_; }
  // Whether a request was logged for the debit date, and what it asked of
  // the patient (nothing: the patient was not in it).
  bool requestLogged() const { return requestLogged_; }
  const RequestedDebit* requested(std::int32_t patientId) const;

 private:
  explicit DebitLedgerSnapshot(const CustomerNumberRule& rule) : matcher_(rule) {}
  QHash<std::int32_t, DebitPatientState> patients_;
  QHash<std::int32_t, RequestedDebit> requested_;
  bool requestLogged_ = false;
  CustomerMatcher matcher_;
};

struct DebitPreviewRow {
  DebitRecord record;
  std::optional<DebitPatientState> patient;  // when the number names exactly one
  DebitAction action = DebitAction::NoPatient;
  QString reason;  // why a row is 該当なし or 振替不能, and how it differs from the request
};

// The rows of a file in its order.  A patient named by several debited
// records has no single amount to store: those rows are 該当なし too.  When
// a request was logged for the debit date, a record that differs from it
// (a patient not requested, another amount or account) says so in its
// reason.
QList<DebitPreviewRow> BuildDebitPreview(const QList<DebitRecord>& records,
                                         const DebitLedgerSnapshot& snapshot);

// The customer-number rule of hoseikyu.ini.
CustomerNumberRule DebitCustomerNumberRule();
