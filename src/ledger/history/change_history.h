#pragma once
// The change history (変更履歴): what the database recorded of every insert,
// change and delete of a billed or paid row, of each close and reopen of
// billing months, and of the program's own entries (a repair).  The tables'
// triggers write it in the writer's transaction; a writer of the program
// names its operation first, so that the entries say what the office did.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"

class Db;

// The operations the program names (what an entry's operation says).
namespace operation_name {
inline const QString kTypedPayment = QStringLiteral("入金入力");
inline const QString kBillingImport = QStringLiteral("請求取込");
inline const QString kDetailEdit = QStringLiteral("明細編集");
inline const QString kDebitResultImport = QStringLiteral("口座振替結果取込");
inline const QString kTransferImport = QStringLiteral("振込入金取込");
inline const QString kRepair = QStringLiteral("修復");
inline const QString kReceiptCorrection = QStringLiteral("領収書訂正");
// What the database writes when no operation was named.
inline const QString kOther = QStringLiteral("その他");
}  // namespace operation_name

// Names the operation of the handle's open transaction, with what it works
// on (the searched month, the file's name), for every change the
// transaction makes.  The name lasts until the transaction ends.  Throws
// DbError.
void NameOperation(Db& db, const QString& operation, const QString& detail = QString());

// One side of a changed row, as it was or as it became.
struct ChangedRow {
  std::int32_t patientId = 0;
  QDate month;          // claim_date
  QDate day;            // the service month of a bill, the day a payment came
  std::optional<int> claimType;  // bills only
  QString providerId;
  std::optional<Money> amount;
  QString remarks;
};

struct ChangeEntry {
  std::int64_t id = 0;
  QDateTime changedAt;  // the server's clock
  QString operation;
  QString detail;
  QString osUser;
  QString machine;
  // SEIKYU, NYUKIN, HOSEIKYU_LEDGER_CLOSE, or what a program entry names.
  QString table;
  // I inserted, U changed, D deleted; C closed, R reopened; P a program entry.
  QChar kind;
  std::optional<std::int32_t> patientId;
  QDate billingMonth;
  std::optional<std::int32_t> rowId;
  std::optional<ChangedRow> before;
  std::optional<ChangedRow> after;
  QString note;
};

struct ChangeFilter {
  QList<std::int32_t> patientIds;  // empty: every patient, and the entries of none
  QDate from;                      // the day the change was made, from and until
  QDate to;                        // (both included); null: no bound
};

// The entries that pass the filter, oldest first.  Throws DbError.
QList<ChangeEntry> ReadChanges(Db& db, const ChangeFilter& filter);

// An entry the program writes itself, in the caller's transaction, such as
// the repair's one entry for all the balance rows it rewrote: the
// operation named for the transaction, the table it changed, and the note.
// Throws DbError.
void RecordProgramEntry(Db& db, const QString& table, const QString& note,
                        std::optional<std::int32_t> patientId = std::nullopt,
                        const QDate& billingMonth = QDate());

// What an entry changed, in a line: 「入金 5,000円（令和8年11月16日） → 3,000円（令和8年11月20日）」.
QString DescribeChange(const ChangeEntry& entry);
