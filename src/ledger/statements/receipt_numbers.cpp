/*
 * Issues the receipts of a statement run and reads back the runs made. IssueStatementRun does
 * everything in one write: it logs the run, plans each patient's receipt against those already
 * stored, numbers the new ones, stores the pages, records corrections, and only then hands the
 * numbers to the output. If the output reports failure, an exception undoes the writes. A
 * fingerprint of the payments decides whether a receipt issued before is a reissue or a
 * correction. ReadStatementRuns later joins the logged runs with their pages.
 */
#include "ledger/statements/receipt_numbers.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>

#include "core/billing_month.h"
#include "db/database.h"
#include "ledger/common/books_sql.h"
#include "ledger/history/change_history.h"

namespace {

// The pages are out; anything else the output throws rolls back as well.
struct OutputNotWritten {};

// The code is both stored with a receipt and used to look it up. With a changed code, receipts
// already issued would not be found and would be numbered anew.
const char* KindCode(ReceiptKind kind) { return kind == ReceiptKind::Year ? "Y" : "M"; }

QString IssueCode(ReceiptIssue issue) {
  switch (issue) {
    case ReceiptIssue::Reissue: return QStringLiteral("R");
    case ReceiptIssue::Correction: return QStringLiteral("C");
    case ReceiptIssue::First: break;
  }
  return QStringLiteral("F");
}

// Anything but "R" and "C" reads as First, including the empty text of a page stored without a
// receipt; there the number 0 tells that no receipt exists.
ReceiptIssue IssueOfCode(const QString& code) {
  if (code == "R") return ReceiptIssue::Reissue;
  if (code == "C") return ReceiptIssue::Correction;
  return ReceiptIssue::First;
}

// The sequence name goes into the statement's text because an identifier cannot be a bound
// parameter. Firebird sequences stand outside transactions, so a value taken by a run that is
// rolled back is not given out again.
std::int64_t NextValue(Db& db, const char* sequence) {
  QSqlQuery q = db.query(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE")
                             .arg(QLatin1String(sequence)));
  std::int64_t value = 0;
  if (q.next()) value = q.value(0).toLongLong();
  CheckQuery(q);
  return value;
}

struct StoredReceipt {
  std::int64_t number = 0;
  QString fingerprint;
  Money amount;
};

// The receipts already issued of the kind and period, by patient.
QHash<std::int32_t, StoredReceipt> ReadStoredReceipts(Db& db, ReceiptKind kind, const QDate& period) {
  QHash<std::int32_t, StoredReceipt> stored;
  QSqlQuery q = db.query("SELECT PATIENT_ID, RECEIPT_NO, FINGERPRINT, " +
                             ExactMoneySql("AMOUNT") +
                             " FROM HOSEIKYU_RECEIPT WHERE RECEIPT_KIND=? AND PERIOD=?",
                         {QString(KindCode(kind)), period});
  while (q.next())
    stored.insert(q.value(0).toInt(), {.number = q.value(1).toLongLong(),
                                       .fingerprint = q.value(2).toString(),
                                       .amount = MoneyFromFieldOrZero(q.value(3))});
  CheckQuery(q);
  return stored;
}

// The id is drawn before the insert because the pages and a later change of the target refer to
// it. User and machine come from the server's own record of this connection, which is why the
// insert selects from MON$ATTACHMENTS.
std::int64_t LogRun(Db& db, const StatementRunLog& run) {
  const std::int64_t id = NextValue(db, "HOSEIKYU_STATEMENT_RUN_SEQ");
  db.execPrepared(
      "INSERT INTO HOSEIKYU_STATEMENT_RUN (RUN_ID, PERIOD, RUN_KIND, PATIENT_COUNT, RUN_AT,"
      " OS_USER, MACHINE, TARGET)"
      " SELECT ?, ?, ?, ?, CURRENT_TIMESTAMP, A.MON$REMOTE_OS_USER, A.MON$REMOTE_HOST, ?"
      " FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION",
      {QVariant(qlonglong(id)), run.period, run.kind, int(run.patientIds.size()), run.target});
  return id;
}

// 「領収書 No.123 訂正: 入金 5,000円 → 3,000円」; the yearly statement names its year.
QString CorrectionNote(const StatementRunLog& run, std::int64_t number, Money before, Money after) {
  const QString what = run.receiptKind == ReceiptKind::Year
                           ? QStringLiteral("年間領収書 (%1年)").arg(run.period.year())
                           : QStringLiteral("領収書 (%1分)").arg(EraMonthText(run.period));
  return QStringLiteral("%1 No.%2 訂正: 入金 %3 → %4")
      .arg(what)
      .arg(number)
      .arg(YenText(before), YenText(after));
}

// What a run does with one patient's receipt, decided before anything is
// written.
struct PlannedReceipt {
  ReceiptNumber number;
  // Points into the caller's list of receipts, which must outlive the plan.
  const ReceiptToIssue* receipt = nullptr;
  Money amountBefore;  // for a correction: the total last issued
};

// Each patient's receipt as it stands: a new one (numbered later), a
// reissue, or a correction.
QHash<std::int32_t, PlannedReceipt> PlanReceipts(Db& db, const StatementRunLog& run,
                                                 const QList<ReceiptToIssue>& receipts) {
  // Read before StorePages runs, since that brings the stored receipts up to date and the amount
  // last issued would be gone.
  const QHash<std::int32_t, StoredReceipt> stored =
      ReadStoredReceipts(db, run.receiptKind, run.period);
  QHash<std::int32_t, PlannedReceipt> planned;
  for (const ReceiptToIssue& receipt : receipts) {
    // The first receipt listed for a patient counts; later ones for the same patient are passed
    // over.
    if (planned.contains(receipt.patientId)) continue;
    PlannedReceipt plan{.number = {}, .receipt = &receipt, .amountBefore = Money()};
    if (const auto it = stored.constFind(receipt.patientId); it != stored.cend()) {
      // The old number is kept in either case. The same fingerprint means the same payments and
      // total, hence a reissue; any difference makes it a correction.
      plan.number = {.number = it->number,
                     .issue = it->fingerprint == receipt.fingerprint ? ReceiptIssue::Reissue
                                                                     : ReceiptIssue::Correction};
      plan.amountBefore = it->amount;
    }
    planned.insert(receipt.patientId, plan);
  }
  return planned;
}

// The new receipts' numbers, taken from the sequence as one block, in the
// order of the run's pages.
void NumberNewReceipts(Db& db, const StatementRunLog& run, QHash<std::int32_t, PlannedReceipt>& planned) {
  // These pointers lead into the values of `planned`, so nothing may be inserted into or removed
  // from it until the numbers are assigned.
  QList<PlannedReceipt*> fresh;
  QSet<std::int32_t> queued;
  // A patient with two pages appears twice here and is still unnumbered the second time; `queued`
  // keeps the block from being one number too large.
  for (const std::int32_t patientId : run.patientIds)
    if (auto it = planned.find(patientId); it != planned.end() && !it->number.isSet() &&
                                           !queued.contains(patientId)) {
      queued.insert(patientId);
      fresh << &*it;
    }
  if (fresh.isEmpty()) return;
  // GEN_ID raises the sequence by the whole count in one step and returns the new value, so two
  // workstations numbering at once get separate blocks.
  QSqlQuery q = db.query(QStringLiteral("SELECT GEN_ID(HOSEIKYU_RECEIPT_SEQ, %1) FROM RDB$DATABASE")
                             .arg(fresh.size()));
  std::int64_t last = 0;
  if (q.next()) last = q.value(0).toLongLong();
  CheckQuery(q);
  // The returned value is the block's last number: with 3 new receipts and a result of 123, they
  // get 121, 122 and 123.
  std::int64_t next = last - fresh.size() + 1;
  for (PlannedReceipt* plan : fresh) plan->number = {.number = next++, .issue = ReceiptIssue::First};
}

// The pages stored this many to a statement (store_receipts.sql).
constexpr int kPagesPerBlock = 100;

// Builds the statement for a block of `rows` pages. Each page has seven parameters with its index
// as suffix, R0 to A0, then R1 to A1; StorePages binds by position, so a change of their order or
// number here must be made there too.
QString StorePagesBlock(int rows) {
  QStringList parameters;
  QString calls;
  for (int i = 0; i < rows; ++i) {
    parameters << QString("R%1 INTEGER = ?, P%1 INTEGER = ?, N%1 BIGINT = ?, I%1 VARCHAR(1) = ?,"
                          " W%1 SMALLINT = ?, F%1 VARCHAR(64) = ?, A%1 VARCHAR(40) = ?")
                      .arg(i);
    calls += QString("  EXECUTE PROCEDURE StorePage (RUN_ID, RECEIPT_KIND, PERIOD,"
                     " R%1, P%1, N%1, I%1, W%1, F%1, A%1);\n")
                 .arg(i);
  }
  return BooksSql("statements/store_receipts.sql",
                  {{"row_parameters", parameters.join(",\n    ")}, {"calls", calls}});
}

// One row per page of the run, with its patient's receipt: the receipt
// stored or brought up to date with its first page.
void StorePages(Db& db, std::int64_t runId, const StatementRunLog& run,
                const QHash<std::int32_t, PlannedReceipt>& planned) {
  QSet<std::int32_t> written;
  // A run of 250 pages goes out as blocks of 100, 100 and 50, so the statement's text is rebuilt
  // for each block's size.
  for (qsizetype first = 0; first < run.patientIds.size(); first += kPagesPerBlock) {
    const int rows = int(std::min<qsizetype>(kPagesPerBlock, run.patientIds.size() - first));
    QSqlQuery block(db.connection());
    if (!block.prepare(StorePagesBlock(rows))) CheckQuery(block);
    int i = 0;
    // Run id, kind and period come once, ahead of the rows' parameters.
    block.bindValue(i++, QVariant(qlonglong(runId)));
    block.bindValue(i++, QString(KindCode(run.receiptKind)));
    block.bindValue(i++, run.period);
    for (qsizetype row = first; row < first + rows; ++row) {
      const std::int32_t patientId = run.patientIds[row];
      const auto it = planned.constFind(patientId);
      const bool hasReceipt = it != planned.cend();
      // A patient's second page refers to the receipt its first one stored.
      const bool firstPage = hasReceipt && !written.contains(patientId);
      written.insert(patientId);
      // Counts through the whole run, not the block: the second block starts at 101.
      block.bindValue(i++, int(row + 1));
      block.bindValue(i++, patientId);
      // A page whose patient has no receipt still gets its row, with a typed NULL for number and
      // issue.
      block.bindValue(i++, hasReceipt ? QVariant(qlonglong(it->number.number))
                                      : QVariant(QMetaType::fromType<qlonglong>()));
      block.bindValue(i++, hasReceipt ? QVariant(IssueCode(it->number.issue))
                                      : QVariant(QMetaType::fromType<QString>()));
      block.bindValue(i++, firstPage ? 1 : 0);
      block.bindValue(i++, hasReceipt ? it->receipt->fingerprint : QString());
      block.bindValue(i++, hasReceipt ? it->receipt->amount.toPlainText() : QString("0"));
    }
    db.exec(block);
  }
}

// The change history's entry for each corrected receipt.
void RecordCorrections(Db& db, const StatementRunLog& run,
                       const QHash<std::int32_t, PlannedReceipt>& planned) {
  // Needs plans that still hold the amount last issued, to show it beside the new one.
  for (const PlannedReceipt& plan : planned) {
    if (plan.number.issue != ReceiptIssue::Correction) continue;
    NameOperation(db, operation_name::kReceiptCorrection,
                  QStringLiteral("領収書番号 %1").arg(plan.number.number));
    // A yearly receipt belongs to no single month, so its entry gets a null date.
    RecordProgramEntry(db, QStringLiteral("RECEIPT"),
                       CorrectionNote(run, plan.number.number, plan.amountBefore, plan.receipt->amount),
                       plan.receipt->patientId,
                       run.receiptKind == ReceiptKind::Month ? run.period : QDate());
  }
}

// The order matters: planning reads the stored receipts before they are overwritten, and storing
// needs the final numbers.
QHash<std::int32_t, ReceiptNumber> NumberReceipts(Db& db, std::int64_t runId,
                                                  const StatementRunLog& run,
                                                  const QList<ReceiptToIssue>& receipts) {
  QHash<std::int32_t, PlannedReceipt> planned = PlanReceipts(db, run, receipts);
  NumberNewReceipts(db, run, planned);
  StorePages(db, runId, run, planned);
  RecordCorrections(db, run, planned);
  QHash<std::int32_t, ReceiptNumber> numbers;
  for (auto it = planned.cbegin(); it != planned.cend(); ++it) numbers.insert(it.key(), it->number);
  return numbers;
}

}  // namespace

QString ReceiptNumberText(const ReceiptNumber& number) {
  // Pads to six digits, so 123 gives "No. 000123"; a longer number is printed in full.
  return QStringLiteral("No. %1").arg(number.number, 6, 10, QChar(u'0'));
}

QString ReceiptIssueText(const ReceiptNumber& number) {
  switch (number.issue) {
    case ReceiptIssue::Reissue: return QStringLiteral("再発行");
    case ReceiptIssue::Correction: return QStringLiteral("訂正");
    case ReceiptIssue::First: break;
  }
  return QString();
}

// Hashes the total followed by each payment's id, date and amount. Sorting a copy by payment id
// makes the result independent of the order given. Stored fingerprints are compared with new ones,
// so any change to this text's format would turn unchanged receipts into corrections. The hex
// digest is 64 characters, the length of the F parameter in StorePagesBlock.
QString PaymentsFingerprint(const QList<const PaymentSettlement*>& payments, Money total) {
  QList<const PaymentSettlement*> rows = payments;
  std::sort(rows.begin(), rows.end(), [](const PaymentSettlement* a, const PaymentSettlement* b) {
    return a->paymentId < b->paymentId;
  });
  QString text = total.toPlainText();
  for (const PaymentSettlement* p : rows)
    text += QStringLiteral(";%1,%2,%3")
                .arg(p->paymentId)
                .arg(p->paidOn.toString(Qt::ISODate), p->amount.toPlainText());
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The output runs inside the transaction because the pages need their numbers before they can be
// made, while the numbers should stand only if the pages came out. Returns false when the output
// gives nullopt; other exceptions go on to the caller.
bool IssueStatementRun(Db& db, const StatementRunLog& run, const QList<ReceiptToIssue>& receipts,
                       const RunOutput& output) {
  try {
    RunWrite(db, [&](Db& db) {
      const std::int64_t runId = LogRun(db, run);
      const QHash<std::int32_t, ReceiptNumber> numbers = NumberReceipts(db, runId, run, receipts);
      const std::optional<QString> target = output(numbers);
      if (!target) throw OutputNotWritten{};
      // The target is logged before the output runs and is replaced only if the output names a
      // different one; an empty text keeps the logged one.
      if (!target->isEmpty() && *target != run.target)
        db.execPrepared("UPDATE HOSEIKYU_STATEMENT_RUN SET TARGET=? WHERE RUN_ID=?",
                        {*target, QVariant(qlonglong(runId))});
    });
  } catch (const OutputNotWritten&) {
    return false;
  }
  return true;
}

QList<StatementRunEntry> ReadStatementRuns(Db& db, std::optional<std::int32_t> patientId) {
  // One transaction spans both queries, as the second is matched to the runs the first one found.
  Transaction snapshot(db);
  QVariantList values;
  QString condition;
  if (patientId) {
    // Picks whole runs in which the patient appears, so an entry still lists the other patients of
    // that run. Both queries use the alias R for the run table, which lets them share this
    // condition.
    condition = " WHERE R.RUN_ID IN (SELECT RUN_ID FROM HOSEIKYU_STATEMENT_RUN_PATIENT"
                " WHERE PATIENT_ID=?)";
    values << *patientId;
  }
  QList<StatementRunEntry> runs;
  // Positions rather than pointers, since the list may move its entries as it grows.
  QHash<std::int64_t, int> indexOf;
  QSqlQuery q = db.query("SELECT R.RUN_ID, R.PERIOD, R.RUN_KIND, R.PATIENT_COUNT, R.RUN_AT,"
                         " R.OS_USER, R.MACHINE, R.TARGET FROM HOSEIKYU_STATEMENT_RUN R" +
                             condition + " ORDER BY R.RUN_ID",
                         values);
  while (q.next()) {
    indexOf.insert(q.value(0).toLongLong(), int(runs.size()));
    runs << StatementRunEntry{.id = q.value(0).toLongLong(),
                              .period = q.value(1).toDate(),
                              .kind = q.value(2).toString().trimmed(),
                              .patientCount = q.value(3).toInt(),
                              .patientIds = {},
                              .receipts = {},
                              .ranAt = q.value(4).toDateTime(),
                              .osUser = q.value(5).toString().trimmed(),
                              .machine = q.value(6).toString().trimmed(),
                              .target = q.value(7).toString()};
  }
  CheckQuery(q);
  QSqlQuery p = db.query("SELECT P.RUN_ID, P.PATIENT_ID, P.RECEIPT_NO, P.RECEIPT_ISSUE"
                         " FROM HOSEIKYU_STATEMENT_RUN_PATIENT P JOIN HOSEIKYU_STATEMENT_RUN R"
                         " ON R.RUN_ID=P.RUN_ID" +
                             condition + " ORDER BY P.RUN_ID, P.ROW_NO",
                         values);
  while (p.next()) {
    const auto it = indexOf.constFind(p.value(0).toLongLong());
    if (it == indexOf.cend()) continue;
    StatementRunEntry& run = runs[*it];
    // Both lists grow together, one element per page in row order, so the same index in each
    // refers to the same page; a page without a receipt adds number 0.
    run.patientIds << p.value(1).toInt();
    run.receipts << ReceiptNumber{.number = p.value(2).isNull() ? 0 : p.value(2).toLongLong(),
                                  .issue = IssueOfCode(p.value(3).toString().trimmed())};
  }
  CheckQuery(p);
  return runs;
}
