// 振込入金 on a database of 5,000 patients with a year of balances each:
// reading a 5,000-line 入出金取引明細 (03) and matching every transfer
// against a bare fetch of the patients, their kana and what they owe; and
// storing the 5,000 transfers (payments, balance rows, carry-forward, the
// record of imported transfers) against inserting the same payment rows
// with one prepared statement.

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "core/bank_kana.h"
#include "core/billing_month.h"
#include "core/progress.h"
#include "db/database.h"
#include "ledger/balances/balance_sql.h"
#include "ledger/balances/latest_balances.h"
#include "scratch_database.h"
#include "ledger/transfers/transfer_file.h"
#include "ledger/transfers/transfer_match.h"
#include "ledger/transfers/transfer_store.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kRuns = 5;
// Follows the calendar, so the data is never older than the month just ended: a run in March 2026
// bills February 2026. The constant below is derived from it and has to stay after it, as they are
// initialised in this order.
const QDate kBillingMonth = MonthStart(QDate::currentDate()).addMonths(-1);
// The fill writes twelve months from here, so the eleventh is the billing month and the twelfth
// the month after it. Run in March 2026, the rows go from April 2025 to March 2026.
const QDate kFirstMonth = kBillingMonth.addMonths(-10);

// Patients with codes 000001 ..., distinct kana, and a year of bills and
// balances each.
void fillTransferDatabase(const ScratchDatabase& scratch) {
  // Nothing is paid, so k grows by 8,000 a month: the billing month's row closes at 88,000, and a
  // later row with 96,000 exists that a lookup up to the billing month has to pass over.
  scratch.runSql(QString(R"(
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
DECLARE m INTEGER;
DECLARE k NUMERIC(18,4);
DECLARE s INTEGER = 0;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO PATIENT VALUES (:i, LPAD(:i, 6, '0'), '山田', '太郎' || :i,
      SUBSTRING('やまだたなかすずきさとうたかはし' FROM MOD(:i, 5) * 3 + 1 FOR 3),
      'たろう' || :i, DATE '1940-01-01' + MOD(:i, 20000), MOD(:i, 3), 1);
    m = 0; k = 0;
    WHILE (m < 12) DO BEGIN
      INSERT INTO SEIKYU VALUES (:s, :i, DATEADD(:m MONTH TO DATE '%2'),
        DATEADD(:m - 1 MONTH TO DATE '%2'), 1, 'P1', 8000, '');
      INSERT INTO ZANDAKA VALUES (DATEADD(:m MONTH TO DATE '%2'), :i, :k, 8000, 0, :k + 8000);
      s = s + 1;
      k = k + 8000;
      m = m + 1;
    END
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
)")
                     .arg(kPatients)
                     .arg(kFirstMonth.toString("yyyy-MM-dd")));
}

// Gives exactly width bytes, as the records are read by position: put("8000", 12, true) is
// 000000008000. The last argument cuts a value that is too long, keeping its leading bytes, so a
// number must fit its field.
QByteArray put(const QByteArray& value, int width, bool number) {
  return number ? value.rightJustified(width, '0', true) : value.leftJustified(width, ' ', true);
}

// Six digits with the year counted in the Reiwa era, whose year 1 is 2019: 1 February 2026 becomes
// 080201. Earlier years have no valid form here.
QByteArray eraDate(const QDate& day) {
  return put(QByteArray::number(day.year() - 2018), 2, true) + day.toString("MMdd").toLatin1();
}

// Each patient pays the month's bill under the kana of their name.
QByteArray statementFile() {
  const QByteArray from = eraDate(kBillingMonth);
  const QByteArray to = eraDate(kBillingMonth.addMonths(1).addDays(-1));
  // Each of the four record kinds adds up to 200 bytes before its line end. Changing the width of
  // one field means taking the difference from a filler.
  QByteArray file = "1030" + from + from + to + "0009" + put("", 15, false) + "218" + put("", 15, false) +
                    "000" + "1" + "0001234567" + put("", 127, false) + "\r\n";
  // As the fill takes them: three characters of the list each.
  static const char* kKana[] = {"やまだ", "たなか", "すずき", "さとう", "たかは"};
  for (int i = 1; i <= kPatients; ++i) {
    // i % 5 has to pick the same name as MOD(i, 5) in the fill, or the payers match no patient.
    // The number after たろう keeps the thousand patients who share a family name apart.
    const QByteArray payer =
        BankKanaBytes(PayerNameOfKana(kKana[i % 5], "たろう" + QString::number(i)));
    // The offset runs from 0 to 27, so the day stays inside the billing month even in a February
    // of 28 days.
    const QByteArray day = eraDate(kBillingMonth.addDays(i % 28));
    file += "2" + put(QByteArray::number(i), 8, true) + day + day + "1" + "11" +
            put("8000", 12, true) + put("0", 12, true) + put("", 23, false) + put("", 10, false) +
            put(payer, 48, false) + put("", 71, false) + "\r\n";
  }
  // The trailer repeats the count and sum of the lines above, here 5,000 and 40,000,000, so both
  // must follow any change to the amount or the number of transfers.
  file += "8" + put(QByteArray::number(kPatients), 6, true) +
          put(QByteArray::number(8000LL * kPatients), 13, true) + put("0", 6, true) + put("0", 13, true) +
          "0" + put("0", 14, true) + put(QByteArray::number(kPatients), 7, true) + put("", 139, false) + "\r\n";
  file += "9" + QByteArray(199, ' ') + "\r\n";
  return file;
}

// The patients, their kana and what they owe (the latest balance row up to
// the month, as every list reads it), by one plain statement.
double timeBareTransferFetch(const ScratchDatabase& scratch, int* rows) {
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Db> db = scratch.open();
  // The left join keeps patients without a balance row, so the row count stays that of the
  // patients. The single ? takes the billing month as the upper bound for the latest row.
  QSqlQuery query = db->query(
      "SELECT P.PATIENT_ID, P.PATIENT_CODE, P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA,"
      " Z.CLAIM_DATE, " + BalanceAmountsSql("Z.") + " FROM PATIENT P"
      " LEFT JOIN ZANDAKA Z ON Z.PATIENT_ID = P.PATIENT_ID AND Z.CLAIM_DATE = " +
          LatestBalanceRowSql("Y.CLAIM_DATE", "P.PATIENT_ID", MonthBound::UpTo, "?"),
      {kBillingMonth});
  *rows = ReadEveryValue(query);
  return MsSince(timer);
}

// Takes the payments already stored, deletes them and puts the same rows back, timing only the
// insertion. The fill makes no payments, so this has to run after the import, and nothing that
// needs the ledger undisturbed should follow it.
double timeBareTransferInserts(const ScratchDatabase& scratch, int* rowCount) {
  std::unique_ptr<Db> db = scratch.open();
  QList<QVariantList> payments;
  // The amount travels as text, so its digits reach the insert without passing through a
  // floating-point value. The column order must stay that of the insert below, which binds by
  // position.
  QSqlQuery query = db->query(
      "SELECT nyukin_id, patient_id, claim_date, nyukin_date, provider_id,"
      " CAST(kingaku AS VARCHAR(40)), remarks FROM nyukin ORDER BY nyukin_id");
  while (query.next()) {
    QVariantList values;
    for (int i = 0; i < 7; ++i) values << query.value(i);
    payments << values;
  }
  // Checked before the delete, so that a read that broke off does not empty the table with only
  // part of its rows in hand.
  CheckQuery(query);
  // The old rows have to go first because the inserts use the same ids again. This is kept outside
  // the timed part.
  db->exec("DELETE FROM nyukin");
  *rowCount = payments.size();
  QElapsedTimer timer;
  timer.start();
  // One transaction covers all rows, so the cost of a commit is paid once and not per payment.
  Transaction transaction(*db);
  QSqlQuery insert(db->connection());
  if (!insert.prepare("INSERT INTO nyukin (nyukin_id, patient_id, claim_date, nyukin_date,"
                      " provider_id, kingaku, remarks) VALUES (?, ?, ?, ?, ?, ?, ?)"))
    CheckQuery(insert);
  for (const QVariantList& row : std::as_const(payments)) {
    for (int i = 0; i < row.size(); ++i) insert.bindValue(i, row[i]);
    if (!insert.exec()) CheckQuery(insert);
  }
  // Inside the timed part, since the rows are not stored until the commit is done.
  transaction.commit();
  return MsSince(timer);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScratchDatabase scratch;
  const double fillSeconds = SecondsToRun([&] { fillTransferDatabase(scratch); });
  PrintFigure("fill_patients", kPatients);
  PrintFigure("fill_s", fillSeconds, "s");
  scratch.useForProgram();
  // Built once and kept in memory, so reading the file means parsing it, without any disk access.
  const QByteArray bytes = statementFile();

  // reads, ledgers and matches are readings of one running timer, so each includes the step before
  // it: with 10, 40 and 55 ms, the ledger took 30 and the matching 15. The ratio to the bare fetch
  // uses the last, the whole way from bytes to proposals.
  std::vector<double> matches, fetches, reads, ledgers;
  int fetchedRows = 0;
  // Declared outside the loop because the last run's file and proposals go into the import plan
  // below.
  std::optional<TransferFile> file;
  QList<TransferProposal> proposals;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    file = ReadTransferFile(bytes);
    reads.push_back(MsSince(timer));
    // The connection is opened while the timer runs, as it is in the bare fetch, so both sides
    // carry that cost.
    std::unique_ptr<Db> db = scratch.open();
    const TransferLedger ledger = TransferLedger::Read(*db, kBillingMonth, file->account, file->from, file->to);
    ledgers.push_back(MsSince(timer));
    proposals = ProposeTransfers(file->transfers, ledger);
    matches.push_back(MsSince(timer));
    fetches.push_back(timeBareTransferFetch(scratch, &fetchedRows));
  }
  int matched = 0;
  for (const TransferProposal& p : proposals) matched += p.patient ? 1 : 0;
  PrintFigure("transfer_lines", file->transfers.size());
  PrintFigure("transfer_matched", matched);
  PrintFigure("bare_fetch_rows", fetchedRows);
  PrintFigure("transfer_file_read_ms", Median(reads), "ms");
  PrintFigure("transfer_ledger_read_ms", Median(ledgers), "ms");
  PrintFigure("transfer_match_ms", Median(matches), "ms");
  PrintFigure("bare_fetch_ms", Median(fetches), "ms");
  PrintFigure("transfer_match_to_fetch_ratio", Median(matches) / Median(fetches));

  TransferImportPlan plan{kBillingMonth, file->account, file->from, file->to, file->transfers, {}, "bench.txt"};
  // Only proposals that have a patient and are marked for import are ticked; i ties each row to
  // its place in the list of transfers. The stored count can therefore be lower than the number of
  // lines in the file.
  for (int i = 0; i < proposals.size(); ++i)
    if (proposals[i].patient && proposals[i].action == TransferAction::Import)
      plan.ticked << TransferImportPlan::Row{i, proposals[i].patient->patientId, proposals[i].action, true, false};
  QElapsedTimer timer;
  timer.start();
  Progress progress;
  {
    // Stored once rather than kRuns times, since the import changes the ledger that a second run
    // would start from. The block closes the connection within the measured time and before the
    // bare inserts open theirs.
    std::unique_ptr<Db> db = scratch.open();
    ImportTransfers(*db, plan, progress);
  }
  const double store = MsSince(timer);
  int insertedRows = 0;
  const double inserts = timeBareTransferInserts(scratch, &insertedRows);
  // The ratio compares like with like only if these two counts agree, which is why both are
  // printed.
  PrintFigure("transfer_store_rows", plan.ticked.size());
  PrintFigure("bare_insert_rows", insertedRows);
  PrintFigure("transfer_store_ms", store, "ms");
  PrintFigure("bare_inserts_ms", inserts, "ms");
  PrintFigure("transfer_store_to_inserts_ratio", store / inserts);
  PrintFigure("peak_memory_mib", PeakMemoryMiB(), "MiB");
  return 0;
}
