/*
 * Builds the printed content of a billing month's statements from the ledger. ReadStatements
 * collects the billed rows and the payment settlements into hashes keyed by patient id, then walks
 * the patient query and moves each patient's share out of them, so that query decides who appears
 * and in what order. The SQL builders append their bind values while they build the text, so
 * values must be added in the order of the placeholders. The other functions work on data already
 * read: sums by claim type, a receipt's purpose line, titles and the test for a page.
 */
#include "ledger/statements/statement_data.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <QSqlQuery>

#include "core/billing_month.h"
#include "db/database.h"
#include "ledger/balances/balance_sql.h"
#include "ledger/common/patient_filter.h"
#include "ledger/medical_deduction/deduction_settings.h"
#include "ledger/patients/patients.h"

namespace {

// One row per listed patient, in the lists' order, with the balance the
// month starts from (the ledger's rule, as the balance list shows it) and
// the month's payment.  Amounts come as text: a NUMERIC read through the
// driver passes a double.
QString PatientsQuery(const QDate& month, const PatientIdFilter& patients, QVariantList& values) {
  // The month twice for the previous balance, then once for the payments.
  values << month << month << month;
  // Built before the outer select because condition() also adds the patient ids to values: the
  // join's placeholders come before those of the outer condition in the finished SQL.
  const QString payments = "SELECT PATIENT_ID, " + ExactMoneySql("SUM(KINGAKU)") + " AS PAID,"
                           "  MAX(NYUKIN_DATE) AS PAID_ON FROM NYUKIN WHERE CLAIM_DATE=?" +
                           patients.condition("PATIENT_ID", values) + " GROUP BY PATIENT_ID";
  // condition() is written to follow another condition, as in the join above; mid(5) cuts the
  // leading " AND " where it has to stand by itself.
  return PatientSelectSql(
      PatientScope::Listed,
      ", " + ExactMoneySql("COALESCE(" + PreviousBalanceSql("P.PATIENT_ID", "?") + ", 0)") +
          ", N.PAID, N.PAID_ON",
      " LEFT JOIN (" + payments + ") N ON N.PATIENT_ID=P.PATIENT_ID",
      patients.condition("P.PATIENT_ID", values).mid(5));
}

// The month's billed rows of the patients, in the detail editor's order.
QString LinesQuery(const QDate& month, const PatientIdFilter& patients, QVariantList& values) {
  values << month;
  // The month is already in values; condition() adds the ids behind it, in the order the
  // placeholders have in the text.
  return "SELECT S.PATIENT_ID, S.TARGET_DATE, S.CLAIM_TYPE, S.PROVIDER_ID, V.PROVIDER_NAME,"
         " S.REMARKS, " + ExactMoneySql("S.KINGAKU") +
         " FROM SEIKYU S LEFT JOIN PROVIDER V ON V.PROVIDER_ID=S.PROVIDER_ID"
         " WHERE S.CLAIM_DATE=?" + patients.condition("S.PATIENT_ID", values) +
         " ORDER BY S.PATIENT_ID, S.TARGET_DATE, S.CLAIM_TYPE, S.SEIKYU_ID";
}

QHash<std::int32_t, QList<StatementLine>> ReadLines(Db& db, const QDate& month,
                                                    const PatientIdFilter& patients) {
  QHash<std::int32_t, QList<StatementLine>> lines;
  QVariantList values;
  const QString sql = LinesQuery(month, patients, values);
  QSqlQuery query = db.query(sql, values);
  while (query.next()) {
    StatementLine line;
    const QDate target = query.value(1).toDate();
    line.serviceMonth = MonthStart(target);
    line.claimType = query.value(2).toInt();
    const QString providerName = query.value(4).toString().trimmed();
    line.providerMissing = query.value(4).isNull();
    // A provider whose name is blank is printed by its id as well, but providerMissing is set by a
    // null name alone.
    line.providerName = providerName.isEmpty() ? query.value(3).toString().trimmed() : providerName;
    line.remarks = query.value(5).toString().trimmed();
    line.amount = MoneyFromFieldOrZero(query.value(6));
    lines[query.value(0).toInt()].append(line);
  }
  // next() returns false on an error as well as at the end, so without this check a broken read
  // would pass for a shorter list.
  CheckQuery(query);
  return lines;
}

}  // namespace

Money Statement::billed() const {
  Money sum;
  for (const StatementLine& line : lines) sum += line.amount;
  return sum;
}

Money Statement::billedOfKind(int claimType) const {
  Money sum;
  for (const StatementLine& line : lines)
    if (line.claimType == claimType) sum += line.amount;
  return sum;
}

// Taken as the remainder, so the three kinds add up to billed() whatever claim types occur: of
// 12,000 billed with 9,000 care and 2,000 self-pay, 1,000 is other.
Money Statement::billedOther() const {
  return billed() - billedOfKind(kClaimTypeCare) - billedOfKind(kClaimTypeSelfPay);
}

QList<Statement> ReadStatements(Db& db, const QDate& month,
                               const std::optional<QList<std::int32_t>>& patientIds) {
  // One transaction: the rows and the sums are read from one snapshot, even
  // while another workstation enters a payment.
  Transaction snapshot(db);
  const PatientIdFilter patients(patientIds);
  QHash<std::int32_t, QList<StatementLine>> lines = ReadLines(db, month, patients);
  QHash<std::int32_t, QList<PaymentSettlement>> receipts;
  const QList<PaymentSettlement> settlements = ReadPaymentSettlements(
      db, {.upToMonth = month, .patientIds = patientIds},
      [&month](const AllocationPiece& p) { return MonthStart(p.creditMonth) == month; });
  for (const PaymentSettlement& payment : settlements) receipts[payment.patientId].append(payment);
  const DeductionContext deduction = ReadDeductionContext(db, settlements, patientIds);
  QList<Statement> statements;
  QVariantList values;
  const QString sql = PatientsQuery(month, patients, values);
  QSqlQuery query = db.query(sql, values);
  while (query.next()) {
    Statement s;
    const PatientRecord patient = PatientFromQuery(query);
    s.patientId = patient.id;
    s.patientCode = patient.code.trimmed();
    s.familyName = patient.familyName.trimmed();
    s.firstName = patient.firstName.trimmed();
    s.month = month;
    // PatientsQuery's own three columns follow the kPatientColumns of the patient record: balance,
    // sum paid, last payment date. Without a payment the LEFT JOIN leaves the last two null, read
    // as 0 and a null date.
    s.previousBalance = MoneyFromFieldOrZero(query.value(kPatientColumns));
    s.paid = MoneyFromFieldOrZero(query.value(kPatientColumns + 1));
    // Tested on the month's sum: a negative sum counts as a payment, rows that cancel out to 0 do
    // not.
    s.hasPayment = !s.paid.isZero();
    s.paidOn = query.value(kPatientColumns + 2).toDate();
    // take() gives an empty list for a patient without billed rows; rows of patients outside the
    // listing stay in the hash and are dropped with it.
    s.lines = lines.take(s.patientId);
    s.receiptPayments = receipts.take(s.patientId);
    s.planOffice = deduction.plans.value(s.patientId).planOffice;
    for (const PaymentSettlement& payment : s.receiptPayments) {
      Money counts;
      for (const SettledDebt& debt : payment.settled)
        for (const SettledRow& row : debt.rows) {
          counts += DeductibleOfRow(deduction, s.patientId, row, &s.unsetProviders);
          if (ClassOfRow(deduction, row) == ServiceClass::Welfare) s.receiptSettledWelfare = true;
        }
      // Added even when it is 0, to keep this list index for index with receiptPayments.
      s.receiptDeductible << counts;
    }
    statements.append(s);
  }
  CheckQuery(query);
  return statements;
}

QString ReceiptPurposeText(const QList<PaymentSettlement>& payments) {
  bool opening = false, paidBack = false;
  Money credit;
  QList<QDate> months;
  for (const PaymentSettlement& p : payments) {
    credit += p.creditLeft;
    for (const SettledDebt& d : p.settled) {
      if (d.kind == DebtKind::Opening) opening = true;
      else if (d.kind == DebtKind::PaidBack) paidBack = true;
      else if (!months.contains(d.billingMonth)) months << d.billingMonth;
    }
  }
  // The months were gathered payment by payment; the year is left out below only between
  // neighbours, so they have to be in date order first.
  std::sort(months.begin(), months.end());
  QStringList parts;
  if (opening) parts << QStringLiteral("繰越残高分");
  QString lastYear;
  for (const QDate& m : months) {
    const QString text = PrintedEraText(m, EraTextPart::Month);
    // The year is printed again only when it changes: 令和8年10月 and 令和8年11月 give 令和8年10月分・11月分,
    // while 令和8年12月 and 令和9年1月 both keep theirs.
    const int year = text.indexOf(QChar(u'年'));
    const QString yearPart = text.left(year + 1);
    parts << (yearPart == lastYear ? text.mid(year + 1) : text) + QStringLiteral("分");
    lastYear = yearPart;
  }
  if (paidBack) parts << QStringLiteral("ご返金分");
  // Nothing was settled, so the whole receipt is worded as money held on deposit.
  if (parts.isEmpty()) return QStringLiteral("但し 介護サービス利用料のお預り金として");
  QString text = QStringLiteral("但し ") + parts.join(QChar(u'・')) +
                 QStringLiteral(" 介護サービス利用料");
  if (credit > Money()) text += QStringLiteral("及びお預り金");
  return text + QStringLiteral("として");
}

QString StatementKindTitle(StatementKind kind) {
  switch (kind) {
    case StatementKind::Invoice: return QStringLiteral("請求書");
    case StatementKind::Receipt: return QStringLiteral("領収書");
    case StatementKind::Both: break;
  }
  return QStringLiteral("請求書兼領収書");
}

// A payment alone is enough for an invoice page, but a balance carried in is not: isEmpty() does
// not look at previousBalance.
bool StatementHasPage(const Statement& statement, StatementKind kind) {
  if (kind == StatementKind::Receipt) return statement.hasPayment;
  return !statement.isEmpty();
}
