#pragma once
// Receipt numbers and the log of statement runs.  Every receipt the program
// issues (a billing month's, on a 請求書兼領収書 or alone, and the yearly
// statement) is numbered once from HOSEIKYU_RECEIPT_SEQ and keeps its number
// for good: printed again it says 再発行, and 訂正 when the payments it shows
// have changed since.  Each run is logged with its patients, who ran it and
// where the pages went; the numbers and the log are written in the run's
// one transaction, which commits only once the pages are out.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/money.h"
#include "ledger/allocation/payment_settlements.h"

class Db;

// A billing month's receipt (both kinds of statement with a receipt print
// the same one), or a calendar year's statement.
enum class ReceiptKind { Month, Year };

enum class ReceiptIssue {
  First,       // numbered by this run
  Reissue,     // 再発行: the payments are as when last issued
  Correction,  // 訂正: they changed; the receipt now shows the new ones
};

struct ReceiptNumber {
  std::int64_t number = 0;  // 0: the page carries no receipt
  ReceiptIssue issue = ReceiptIssue::First;
  bool isSet() const { return number > 0; }
};

// 「No. 000123」
QString ReceiptNumberText(const ReceiptNumber& number);
// 再発行, 訂正, or nothing for a receipt issued for the first time.
QString ReceiptIssueText(const ReceiptNumber& number);

// One receipt of a run: whose, and what it shows.
struct ReceiptToIssue {
  std::int32_t patientId = 0;
  QString fingerprint;  // PaymentsFingerprint of the payments it shows
  Money amount;         // the total it receipts
};

// Stands for the payment rows a receipt shows (their ids, dates and
// amounts) and the total printed: equal texts, the same receipt.
QString PaymentsFingerprint(const QList<const PaymentSettlement*>& payments, Money total);

// What a run is logged with.
struct StatementRunLog {
  QDate period;  // the billing month; the year's 1 January for the yearly statement
  QString kind;  // both, invoice, receipt, yearly
  ReceiptKind receiptKind = ReceiptKind::Month;
  QList<std::int32_t> patientIds;  // the patients that got pages, in order
  QString target;                  // the file written; for paper, what output() says
};

// Where the pages of a run went: the file or printer, or nothing when they
// were not written (cancelled or failed).
using RunOutput = std::function<std::optional<QString>(const QHash<std::int32_t, ReceiptNumber>&)>;

// Logs the run and numbers its receipts in one transaction on `db` (which
// holds none), hands the numbers by patient to `output` to draw the pages,
// and commits only when it says where they went: a cancelled or failed run
// leaves neither numbers nor a log.  A receipt whose payments changed since
// it was last issued takes the new fingerprint and amount, and the change
// history records the 訂正.  Returns whether the run was committed; throws
// DbError.
bool IssueStatementRun(Db& db, const StatementRunLog& run,
                       const QList<ReceiptToIssue>& receipts, const RunOutput& output);

// A logged run, as read back.
struct StatementRunEntry {
  std::int64_t id = 0;
  QDate period;
  QString kind;
  int patientCount = 0;
  QList<std::int32_t> patientIds;
  QList<ReceiptNumber> receipts;  // by patient, as patientIds; number 0 for none
  QDateTime ranAt;  // the server's clock
  QString osUser;
  QString machine;
  QString target;
};

// The runs logged, oldest first; `patientId` narrows them to those that
// gave the patient a page.  Throws DbError.
QList<StatementRunEntry> ReadStatementRuns(Db& db,
                                           std::optional<std::int32_t> patientId = std::nullopt);
