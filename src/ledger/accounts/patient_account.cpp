/*
 * Turns typed or imported bank accounts into one stored form, writes them in batches through a
 * generated SQL block, and reads them back. Writing runs from SaveAccount or a caller's
 * transaction into StoreAccounts, where NormalizeAccount checks a copy and bindAccount fills the
 * block's placeholders. Reading goes through readAccounts, which maps rows by column position. Two
 * pairs of orders must stay in step: kAccountColumns with accountFromRow, and the block's
 * parameters with bindAccount.
 */
#include "ledger/accounts/patient_account.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include "core/bank_kana.h"
#include "db/database.h"
#include "ledger/common/books_sql.h"

namespace {

// At nine placeholders an account, a full block carries 900.
constexpr int kAccountBatch = 100;

// The order is what accountFromRow counts on. A stands for either the account table or the history
// table, so a column added here must exist in both, and every query must join PATIENT as P.
const char kAccountColumns[] =
    "A.PATIENT_ID, P.PATIENT_CODE, A.VERSION_NO, A.BANK_CODE, A.BRANCH_CODE, A.ACCOUNT_TYPE,"
    " A.ACCOUNT_NUMBER, A.HOLDER_NAME, A.CUSTOMER_NUMBER, A.STOPPED, A.STOP_REASON, A.CHANGED_AT";

PatientAccount accountFromRow(const QSqlQuery& q) {
  PatientAccount a;
  a.patientId = q.value(0).toInt();
  a.patientCode = q.value(1).toString();
  a.version = q.value(2).toInt();
  a.bankCode = q.value(3).toString();
  a.branchCode = q.value(4).toString();
  a.accountType = q.value(5).toString();
  a.accountNumber = q.value(6).toString();
  a.holderName = q.value(7).toString();
  a.customerNumber = q.value(8).toString();
  a.stopped = q.value(9).toInt() != 0;
  a.stopReason = q.value(10).toString();
  a.changedAt = q.value(11).toDateTime();
  return a;
}

QList<PatientAccount> readAccounts(Db& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db.connection());
  // Has to be set before the query runs; the rows are then read once, front to back, without being
  // kept for going back.
  q.setForwardOnly(true);
  if (!q.prepare(sql)) CheckQuery(q);
  for (const QVariant& v : values) q.addBindValue(v);
  db.exec(q);
  QList<PatientAccount> accounts;
  while (q.next()) accounts << accountFromRow(q);
  // next() returns false on a failed fetch as well as at the end, so without this check an error
  // would pass for a shorter list.
  CheckQuery(q);
  return accounts;
}

// Digits only, at most `width` of them, zero-padded on the left.
QString paddedDigits(const QString& field, const QString& typed, int width) {
  const QString text = typed.trimmed();
  // ASCII digits only: full-width digits are refused, not converted.
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (text.isEmpty()) throw InputError(field + ": 入力がありません。");
  if (!digits.match(text).hasMatch())
    throw InputError(field + ": 半角数字で入力してください（" + text + "）。");
  if (text.size() > width)
    throw InputError(field + QString(": %1桁までです（%2）。").arg(width).arg(text));
  // The width is checked above, so this only adds zeros: "12" with width 3 becomes "012".
  return text.rightJustified(width, '0');
}

// The block storing `rows` accounts (store_accounts.sql).
QString storeAccountsBlock(int rows) {
  QStringList parameters;
  QString calls;
  for (int i = 0; i < rows; ++i) {
    // One block declares the parameters of all its rows, so each name carries its row number: row
    // 0 has P0 to W0, row 1 has P1 to W1. The nine placeholders stand in the order bindAccount
    // binds them.
    parameters << QString(
                      "P%1 INTEGER = ?, B%1 VARCHAR(4) = ?, R%1 VARCHAR(3) = ?, T%1 VARCHAR(1) = ?,"
                      " N%1 VARCHAR(7) = ?, H%1 VARCHAR(30) CHARACTER SET UTF8 = ?,"
                      " C%1 VARCHAR(20) CHARACTER SET UTF8 = ?, S%1 SMALLINT = ?,"
                      " W%1 VARCHAR(200) CHARACTER SET UTF8 = ?")
                      .arg(i);
    calls += QString("  EXECUTE PROCEDURE StoreAccount (P%1, B%1, R%1, T%1, N%1, H%1, C%1, S%1, W%1);\n")
                 .arg(i);
  }
  return BooksSql("accounts/store_accounts.sql",
                  {{"row_parameters", parameters.join(",\n    ")}, {"calls", calls}});
}

// Leaves `i` at the next account's first placeholder, so consecutive calls fill consecutive rows:
// the second account starts at 9. The patient's code, version and change time are not sent.
void bindAccount(QSqlQuery& q, int& i, const PatientAccount& a) {
  q.bindValue(i++, a.patientId);
  q.bindValue(i++, a.bankCode);
  q.bindValue(i++, a.branchCode);
  q.bindValue(i++, a.accountType);
  q.bindValue(i++, a.accountNumber);
  q.bindValue(i++, a.holderName);
  q.bindValue(i++, a.customerNumber);
  q.bindValue(i++, a.stopped ? 1 : 0);
  q.bindValue(i++, a.stopReason);
}

}  // namespace

// True when the four fields are equal as text. "1" and "001" differ here, so both accounts should
// be in the stored form.
bool PatientAccount::sameBankAccount(const PatientAccount& o) const {
  return bankCode == o.bankCode && branchCode == o.branchCode && accountType == o.accountType &&
         accountNumber == o.accountNumber;
}

// Leaves out the patient, version and change time: two patients with identical details compare
// equal.
bool PatientAccount::sameAs(const PatientAccount& o) const {
  return sameBankAccount(o) && holderName == o.holderName && customerNumber == o.customerNumber &&
         stopped == o.stopped && stopReason == o.stopReason;
}

QString AccountTypeText(const QString& code) {
  if (code == "1") return "普通";
  if (code == "2") return "当座";
  if (code == "9") return "その他";
  return {};
}

// For example 記号 "12340" and 番号 "1234561": the number is padded to "01234561", giving branch "238"
// and account "0123456".
YuchoAccount FromYuchoSymbolNumber(const QString& symbol, const QString& number,
                                   const QString& symbolField, const QString& numberField) {
  static const QRegularExpression symbolForm(QStringLiteral("^1[0-9]{4}$"));
  static const QRegularExpression numberForm(QStringLiteral("^[0-9]{1,8}$"));
  const QString s = symbol.trimmed();
  const QString n = number.trimmed();
  if (!symbolForm.match(s).hasMatch())
    throw InputError(symbolField + ": 1で始まる5桁の数字です（" + s + "）。");
  if (!numberForm.match(n).hasMatch())
    throw InputError(numberField + ": 8桁までの数字です（" + n + "）。");
  const QString eight = n.rightJustified(8, '0');
  // The last digit is dropped below, so it must be known to be 1 or the account number would
  // silently lose information.
  if (!eight.endsWith('1')) throw InputError(numberField + ": 最後の桁は1です（" + n + "）。");
  return {s.mid(1, 2) + "8", eight.left(7)};
}

void SetYuchoAccount(PatientAccount& account, const QString& symbol, const QString& number,
                     const QString& symbolField, const QString& numberField) {
  // Converted before anything is assigned: when this throws, the account is unchanged. The account
  // type and holder are left to the caller.
  const YuchoAccount yucho = FromYuchoSymbolNumber(symbol, number, symbolField, numberField);
  account.bankCode = kYuchoBankCode;
  account.branchCode = yucho.branchCode;
  account.accountNumber = yucho.accountNumber;
}

// Works in place, field by field, so a throw leaves the earlier fields already changed; the
// callers here pass a copy. SaveAccount's account comes through twice, so the stored form must be
// accepted again.
void NormalizeAccount(PatientAccount& a) {
  a.bankCode = paddedDigits("金融機関コード", a.bankCode, 4);
  a.branchCode = paddedDigits("支店コード", a.branchCode, 3);
  const QString type = a.accountType.trimmed();
  if (type == "1" || type == "普通") a.accountType = "1";
  else if (type == "2" || type == "当座") a.accountType = "2";
  else if (type == "9" || type == "その他") a.accountType = "9";
  else throw InputError("預金種目: 1（普通）、2（当座）、9（その他）のどれかです（" + type + "）。");
  a.accountNumber = paddedDigits("口座番号", a.accountNumber, 7);
  a.holderName = ToBankText(kHolderNameField, a.holderName);
  // Tested on the converted name, which is the text that gets stored.
  if (a.holderName.isEmpty()) throw InputError("預金者名: 入力がありません。");
  // The bank's result gives the number back as digits (blanks for padding
  // at most), which the result import matches with the accounts' numbers.
  a.customerNumber = a.customerNumber.trimmed();
  // Empty passes, since EffectiveCustomerNumber then falls back on the patient code. Unlike the
  // other numbers this one is not padded: "007" stays "007".
  static const QRegularExpression customerDigits(QStringLiteral("^[0-9]*$"));
  if (!customerDigits.match(a.customerNumber).hasMatch())
    throw InputError("顧客番号: 半角数字で入力してください（" + a.customerNumber + "）。");
  if (a.customerNumber.size() > 20)
    throw InputError(QString("顧客番号: 20桁までです（%1桁）。").arg(a.customerNumber.size()));
  a.stopReason = a.stopReason.trimmed();
  // Cleared before the length check, so a leftover reason on an account that is not stopped
  // neither fails the check nor makes sameAs see a difference.
  if (!a.stopped) a.stopReason.clear();
  if (a.stopReason.size() > 200) throw InputError("引落停止の理由: 200文字までです。");
}

// Takes the patient code separately because account.patientCode is filled only on reading.
QString EffectiveCustomerNumber(const PatientAccount& account, const QString& patientCode) {
  return account.customerNumber.isEmpty() ? patientCode : account.customerNumber;
}

std::optional<PatientAccount> ReadAccount(Db& db, std::int32_t patientId) {
  const QList<PatientAccount> accounts = readAccounts(
      db,
      QString("SELECT %1 FROM HOSEIKYU_ACCOUNT A JOIN PATIENT P ON P.PATIENT_ID = A.PATIENT_ID"
              " WHERE A.PATIENT_ID = ?")
          .arg(kAccountColumns),
      {patientId});
  if (accounts.isEmpty()) return std::nullopt;
  return accounts.first();
}

// The patient id as second key keeps the order fixed should two patients share a code.
QList<PatientAccount> ReadAccounts(Db& db) {
  return readAccounts(
      db,
      QString("SELECT %1 FROM HOSEIKYU_ACCOUNT A JOIN PATIENT P ON P.PATIENT_ID = A.PATIENT_ID"
              " ORDER BY P.PATIENT_CODE, A.PATIENT_ID")
          .arg(kAccountColumns),
      {});
}

QList<PatientAccount> ReadAccountHistory(Db& db, std::int32_t patientId) {
  return readAccounts(
      db,
      QString("SELECT %1 FROM HOSEIKYU_ACCOUNT_HISTORY A"
              " JOIN PATIENT P ON P.PATIENT_ID = A.PATIENT_ID"
              " WHERE A.PATIENT_ID = ? ORDER BY A.VERSION_NO DESC")
          .arg(kAccountColumns),
      {patientId});
}

// 250 accounts go as blocks of 100, 100 and 50; an empty list sends nothing. A bad account in a
// later block throws after earlier blocks have run, so the caller's transaction has to undo those.
void StoreAccounts(Db& db, const QList<PatientAccount>& accounts) {
  QSqlQuery full(db.connection());
  bool fullPrepared = false;
  for (qsizetype from = 0; from < accounts.size(); from += kAccountBatch) {
    const qsizetype count = std::min<qsizetype>(kAccountBatch, accounts.size() - from);
    QSqlQuery partial(db.connection());
    QSqlQuery* block = &full;
    if (count == kAccountBatch) {
      // The full-size block is prepared once and reused with new values; only a shorter last block
      // needs a statement of its own.
      if (!fullPrepared && !full.prepare(storeAccountsBlock(kAccountBatch))) CheckQuery(full);
      fullPrepared = true;
    } else {
      if (!partial.prepare(storeAccountsBlock(static_cast<int>(count)))) CheckQuery(partial);
      block = &partial;
    }
    // Placeholder positions count within one block, so they restart at 0 for each.
    int index = 0;
    for (qsizetype i = from; i < from + count; ++i) {
      PatientAccount account = accounts[i];
      NormalizeAccount(account);
      bindAccount(*block, index, account);
    }
    db.exec(*block);
  }
}

void SaveAccount(const PatientAccount& account) {
  PatientAccount normalized = account;
  // Done before RunWrite, so bad input throws before any write begins.
  NormalizeAccount(normalized);
  RunWrite([&](Db& db) { StoreAccounts(db, {normalized}); });
}
