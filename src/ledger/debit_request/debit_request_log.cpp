/*
 * Writes a month's debit request as file and log together, and answers questions from the log.
 * WriteDebitRequest holds the order: take the lock, check settings and earlier requests, build the
 * rows, make the bytes, log them, put the file in place, and let RunWrite commit.
 * PrecheckDebitRequest looks at settings and earlier requests beforehand for the user, without the
 * lock, so the write repeats those checks. The reading functions take the greatest REQUEST_ID as
 * the last request, so ids have to grow with time.
 */
#include "ledger/debit_request/debit_request_log.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringList>

#include "core/billing_month.h"
#include "db/database.h"
#include "core/bank_holidays.h"
#include "ledger/debit_request/debit_request_file.h"

namespace {

// Rows sent in one statement; at ten parameters a row and the request id, a full block binds 1,001
// values.
constexpr int kLogBatch = 100;

// Variables written ": NAME" (Qt takes ":name" for a placeholder).
QString logRowsBlock(int rows) {
  // The order of the parameters, the request id and then ten for each row, is the order in which
  // LogDebitRequest binds them; change both together. The amount travels as text and is cast to
  // NUMERIC, so it never passes through a floating-point number.
  QStringList parameters{"REQUEST INTEGER = ?"};
  QString inserts;
  for (int i = 0; i < rows; ++i) {
    parameters << QString(
                      "N%1 INTEGER = ?, P%1 INTEGER = ?, B%1 VARCHAR(4) = ?, R%1 VARCHAR(3) = ?,"
                      " T%1 VARCHAR(1) = ?, A%1 VARCHAR(7) = ?, H%1 VARCHAR(30) CHARACTER SET UTF8 = ?,"
                      " C%1 VARCHAR(20) CHARACTER SET UTF8 = ?, M%1 VARCHAR(40) = ?, W%1 VARCHAR(1) = ?")
                      .arg(i);
    inserts += QString(
                   "  INSERT INTO HOSEIKYU_DEBIT_REQUEST_ROW (REQUEST_ID, ROW_NO, PATIENT_ID, BANK_CODE,"
                   " BRANCH_CODE, ACCOUNT_TYPE, ACCOUNT_NUMBER, HOLDER_NAME, CUSTOMER_NUMBER, AMOUNT,"
                   " NEW_CODE) VALUES (: REQUEST, : N%1, : P%1, : B%1, : R%1, : T%1, : A%1, : H%1,"
                   " : C%1, CAST(: M%1 AS NUMERIC(18,4)), : W%1);\n")
                   .arg(i);
  }
  return "EXECUTE BLOCK (" + parameters.join(",\n    ") + ")\nAS\nBEGIN\n" + inserts + "END\n";
}

// Measuring from the 15th lets a debit date shortly before or after the month count as near it.
QDate middleOf(const QDate& month) { return QDate(month.year(), month.month(), 15); }

}  // namespace

std::int32_t LogDebitRequest(Db& db, const DebitRequest& request, const QString& fileName) {
  // Keeps the id at 1 or more, apart from the 0 that an unset requestId holds.
  const std::int32_t id = std::max(1, NextId(db, "HOSEIKYU_DEBIT_REQUEST", "REQUEST_ID"));
  db.execPrepared(
      "INSERT INTO HOSEIKYU_DEBIT_REQUEST (REQUEST_ID, BILLING_MONTH, DEBIT_DATE, FILE_NAME,"
      " WRITTEN_AT, RECORD_COUNT, TOTAL_AMOUNT) VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP, ?, CAST(? AS NUMERIC(18,4)))",
      {id, request.billingMonth, request.debitDate, fileName,
       static_cast<int>(request.rows.size()), request.total.toPlainText()});
  // Prepared at the first full batch and reused for the later ones; a shorter rest needs a block
  // of its own size. 250 rows make two full blocks from one prepare and one block of 50.
  QSqlQuery full(db.connection());
  bool fullPrepared = false;
  for (qsizetype from = 0; from < request.rows.size(); from += kLogBatch) {
    const qsizetype count = std::min<qsizetype>(kLogBatch, request.rows.size() - from);
    QSqlQuery partial(db.connection());
    QSqlQuery* block = &full;
    if (count == kLogBatch) {
      if (!fullPrepared && !full.prepare(logRowsBlock(kLogBatch))) CheckQuery(full);
      fullPrepared = true;
    } else {
      if (!partial.prepare(logRowsBlock(static_cast<int>(count)))) CheckQuery(partial);
      block = &partial;
    }
    int index = 0;
    block->bindValue(index++, id);
    for (qsizetype i = from; i < from + count; ++i) {
      const DebitRequestRow& row = request.rows[i];
      // Numbered through the whole request: the second batch starts at 101.
      block->bindValue(index++, static_cast<int>(i) + 1);
      block->bindValue(index++, row.patientId);
      block->bindValue(index++, row.account.bankCode);
      block->bindValue(index++, row.account.branchCode);
      block->bindValue(index++, row.account.accountType);
      block->bindValue(index++, row.account.accountNumber);
      block->bindValue(index++, row.account.holderName);
      block->bindValue(index++, row.customerNumber);
      block->bindValue(index++, row.amount.toPlainText());
      block->bindValue(index++, QString(row.newCode));
    }
    db.exec(*block);
  }
  return id;
}

QHash<std::int32_t, RequestedDebit> RequestedDebits(Db& db, const QDate& debitDate) {
  QHash<std::int32_t, RequestedDebit> debits;
  // Only the last request of the date counts; a patient found just in an earlier one is not
  // returned. With no request MAX is null, the comparison matches no row and the result is empty.
  QSqlQuery q = db.query(
      "SELECT R.PATIENT_ID, R.BANK_CODE, R.BRANCH_CODE, R.ACCOUNT_TYPE, R.ACCOUNT_NUMBER,"
      " R.CUSTOMER_NUMBER, " + ExactMoneySql("R.AMOUNT") + " FROM HOSEIKYU_DEBIT_REQUEST_ROW R"
      " WHERE R.REQUEST_ID = (SELECT MAX(Q.REQUEST_ID) FROM HOSEIKYU_DEBIT_REQUEST Q"
      " WHERE Q.DEBIT_DATE = ?)",
      {debitDate});
  while (q.next()) {
    RequestedDebit d;
    d.bankCode = q.value(1).toString();
    d.branchCode = q.value(2).toString();
    d.accountType = q.value(3).toString();
    d.accountNumber = q.value(4).toString();
    d.customerNumber = q.value(5).toString();
    d.amount = MoneyFromFieldOrZero(q.value(6));
    debits.insert(q.value(0).toInt(), d);
  }
  CheckQuery(q);
  return debits;
}

std::optional<QDate> ResultDebitDate(Db& db, int monthOfYear, int day, const QDate& month) {
  QSqlQuery q = db.query(
      "SELECT DISTINCT DEBIT_DATE FROM HOSEIKYU_DEBIT_REQUEST"
      " WHERE EXTRACT(MONTH FROM DEBIT_DATE) = ? AND EXTRACT(DAY FROM DEBIT_DATE) = ?",
      {monthOfYear, day});
  std::optional<QDate> logged;
  const QDate near = middleOf(month);
  while (q.next()) {
    const QDate date = q.value(0).toDate();
    // For January 2027, measured from 2027-01-15, a logged 2027-01-27 is 12 days off and
    // 2026-01-27 is 353, so 2027 wins. On a tie the date read first stays.
    if (!logged || std::abs(near.daysTo(date)) < std::abs(near.daysTo(*logged))) logged = date;
  }
  CheckQuery(q);
  // A logged date goes before a computed one, however far from the month it lies.
  if (logged) return logged;
  return NearestDebitDate(monthOfYear, day, near);
}

std::optional<LoggedDebitRequest> LastDebitRequestOfMonth(Db& db, const QDate& billingMonth) {
  QSqlQuery q(db.connection());
  q.setForwardOnly(true);
  if (!q.prepare("SELECT FIRST 1 REQUEST_ID, BILLING_MONTH, DEBIT_DATE, WRITTEN_AT, RECORD_COUNT, " +
                 ExactMoneySql("TOTAL_AMOUNT") +
                 " FROM HOSEIKYU_DEBIT_REQUEST WHERE BILLING_MONTH = ? ORDER BY REQUEST_ID DESC"))
    CheckQuery(q);
  q.addBindValue(billingMonth);
  db.exec(q);
  std::optional<LoggedDebitRequest> logged;
  if (q.next()) {
    logged.emplace();
    logged->requestId = q.value(0).toInt();
    logged->billingMonth = q.value(1).toDate();
    logged->debitDate = q.value(2).toDate();
    logged->writtenAt = q.value(3).toDateTime();
    logged->count = q.value(4).toInt();
    logged->total = MoneyFromFieldOrZero(q.value(5));
  }
  // Tells a failed read from an empty one; taken for empty, it would let a month already requested
  // be written again.
  CheckQuery(q);
  return logged;
}

QString EarlierDebitRequestText(const LoggedDebitRequest& request) {
  // The first arg fills %1 to %3 at once; each later one takes the lowest marker left, so the
  // count lands in %4 and the total in %5.
  return QString("%1分の依頼データは %2 に作成しています（引落日 %3、%4件 %5）。")
      .arg(EraMonthText(request.billingMonth), request.writtenAt.toString("yyyy/MM/dd HH:mm"),
           request.debitDate.toString("yyyy/MM/dd"))
      .arg(request.count)
      .arg(YenText(request.total));
}

// Writes nothing and throws for neither a settings problem nor an earlier request: both are handed
// back for the caller to show. The id in `earlier` is the one to pass on as `againAfter` if the
// month is to be written again.
DebitRequestPrecheck PrecheckDebitRequest(Db& db, const QDate& billingMonth,
                                          std::optional<QDate> debitDate, const QDate& today) {
  const DebitSettings settings = ReadDebitSettings(db);
  DebitRequestPrecheck precheck;
  precheck.debitDate = debitDate.value_or(DebitDateOfMonth(billingMonth, settings));
  precheck.settingsProblem = DebitSettingsProblem(settings);
  precheck.timing = CheckDebitDate(precheck.debitDate, settings, today);
  precheck.earlier = LastDebitRequestOfMonth(db, billingMonth);
  return precheck;
}

// An empty `againAfter` is unequal to every id, so any earlier request of the month then stops the
// write. Given 7, the write goes on while 7 is the last one, but stops if 8 was logged in the
// meantime.
WrittenDebitRequest WriteDebitRequest(const QString& path, const QDate& billingMonth,
                                      std::optional<QDate> debitDate,
                                      std::optional<std::int32_t> againAfter) {
  WrittenDebitRequest written;
  bool fileWritten = false;
  try {
    RunWrite([&](Db& db) {
      // Two desks writing requests at once take turns: each holds the row of
      // the office's 委託者コード until its write ends, and the second fails as
      // a lock conflict instead of logging the month a second time unseen.
      db.execPrepared(QStringLiteral("UPDATE HOSEIKYU_SETTING SET SETTING_TEXT = SETTING_TEXT"
                                     " WHERE SETTING_NAME = ?"),
                      {QStringLiteral("debit/ConsignorCode")});
      // Read again under the lock, not taken from the precheck, so the file follows the settings
      // as they stand at the write.
      const DebitSettings settings = ReadDebitSettings(db);
      if (const QString problem = DebitSettingsProblem(settings); !problem.isEmpty())
        throw InputError(problem);
      // Another desk may have written the month since the user was asked.
      if (const std::optional<LoggedDebitRequest> earlier = LastDebitRequestOfMonth(db, billingMonth);
          earlier && earlier->requestId != againAfter)
        throw InputError(EarlierDebitRequestText(*earlier) +
                         "同じ月をもう一度作成すると、利用者から二重に引き落とされます。");
      const QDate date = debitDate.value_or(DebitDateOfMonth(billingMonth, settings));
      written.request = BuildDebitRequest(db, billingMonth, date, settings.amount);
      if (written.request.rows.isEmpty())
        throw InputError("引き落とす利用者がいません。ファイルは作成していません。");
      // Made before anything is logged or written, so a field that cannot be written stops the
      // request while there is no file.
      const QByteArray bytes = DebitRequestBytes(written.request, settings);
      written.requestId = LogDebitRequest(db, written.request, path);
      // The file is in place before the log is committed; should the commit
      // fail, the file is removed again.
      QSaveFile file(path);
      // QSaveFile writes to a temporary file and puts it at `path` on commit(), so a failure up to
      // there leaves a file already at `path` as it was. The throw also takes back the log rows.
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw InputError("ファイルに書き込めません: " + path + "（" + file.errorString() + "）");
      // Set only once commit() has succeeded; set earlier, a failed write would make the handler
      // below delete a file that was at `path` before.
      fileWritten = true;
    });
  } catch (...) {
    if (fileWritten) QFile::remove(path);
    // Passed on unchanged, so the caller can still tell an InputError from a DbError.
    throw;
  }
  return written;
}
