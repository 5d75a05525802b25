#include "ledger/statements/statement_data.h"

#include <QHash>
#include <QSqlQuery>

#include "db/database.h"

namespace {

// One row per listed patient with the month's previous balance and payment.
// The previous balance is the month's zenzan, or when that is missing the
// latest earlier kurikoshi, as the balance list shows it.  Amounts come as
// text: a NUMERIC read through the driver passes a double.
QString PatientsQuery(const QDate& month) {
  const QString m = SqlDate(month);
  return "SELECT P.PATIENT_ID, P.PATIENT_CODE, P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME,"
         " (SELECT FIRST 1 " + ExactMoneySql("Z.ZENZAN") + " FROM ZANDAKA Z"
         "  WHERE Z.PATIENT_ID=P.PATIENT_ID AND Z.CLAIM_DATE=" + m + "),"
         " (SELECT FIRST 1 " + ExactMoneySql("Y.KURIKOSHI") + " FROM ZANDAKA Y"
         "  WHERE Y.PATIENT_ID=P.PATIENT_ID AND Y.CLAIM_DATE<" + m +
         "  ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC),"
         " N.PAID, N.PAID_ON"
         " FROM PATIENT P"
         " LEFT JOIN (SELECT PATIENT_ID, " + ExactMoneySql("SUM(KINGAKU)") + " AS PAID,"
         "  MAX(NYUKIN_DATE) AS PAID_ON"
         "  FROM NYUKIN WHERE CLAIM_DATE=" + m + " GROUP BY PATIENT_ID) N"
         " ON N.PATIENT_ID=P.PATIENT_ID"
         " WHERE P.SHOW_FLAG=1"
         " ORDER BY P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA";
}

// The month's billed rows of every patient, in the detail editor's order.
QString LinesQuery(const QDate& month) {
  return "SELECT S.PATIENT_ID, S.TARGET_DATE, S.CLAIM_TYPE, S.PROVIDER_ID, V.PROVIDER_NAME,"
         " S.REMARKS, " + ExactMoneySql("S.KINGAKU") +
         " FROM SEIKYU S LEFT JOIN PROVIDER V ON V.PROVIDER_ID=S.PROVIDER_ID"
         " WHERE S.CLAIM_DATE=" + SqlDate(month) +
         " ORDER BY S.PATIENT_ID, S.TARGET_DATE, S.CLAIM_TYPE, S.SEIKYU_ID";
}

QHash<std::int32_t, QList<StatementLine>> ReadLines(Db& db, const QDate& month) {
  QHash<std::int32_t, QList<StatementLine>> lines;
  QSqlQuery query = db.query(LinesQuery(month));
  while (query.next()) {
    StatementLine line;
    const QDate target = query.value(1).toDate();
    line.serviceMonth = target.isValid() ? QDate(target.year(), target.month(), 1) : QDate();
    line.claimType = query.value(2).toInt();
    const QString providerName = query.value(4).toString().trimmed();
    line.providerMissing = query.value(4).isNull();
    line.providerName = providerName.isEmpty() ? query.value(3).toString().trimmed() : providerName;
    line.remarks = query.value(5).toString().trimmed();
    line.amount = MoneyFromFieldOrZero(query.value(6));
    lines[query.value(0).toInt()].append(line);
  }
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

Money Statement::billedOther() const {
  return billed() - billedOfKind(kClaimTypeCare) - billedOfKind(kClaimTypeSelfPay);
}

QList<Statement> ReadStatements(Db& db, const QDate& month) {
  // One transaction: the rows and the sums are read from one snapshot, even
  // while another workstation enters a payment.
  Transaction snapshot(db);
  QHash<std::int32_t, QList<StatementLine>> lines = ReadLines(db, month);
  QList<Statement> statements;
  QSqlQuery query = db.query(PatientsQuery(month));
  while (query.next()) {
    Statement s;
    s.patientId = query.value(0).toInt();
    s.patientCode = query.value(1).toString().trimmed();
    s.familyName = query.value(2).toString().trimmed();
    s.firstName = query.value(3).toString().trimmed();
    s.month = month;
    const QVariant zenzan = query.value(4);
    s.previousBalance = MoneyFromFieldOrZero(zenzan.isNull() ? query.value(5) : zenzan);
    s.paid = MoneyFromFieldOrZero(query.value(6));
    s.hasPayment = !s.paid.isZero();
    s.paidOn = query.value(7).toDate();
    s.lines = lines.take(s.patientId);
    statements.append(s);
  }
  CheckQuery(query);
  return statements;
}

QString StatementKindTitle(StatementKind kind) {
  switch (kind) {
    case StatementKind::Invoice: return QStringLiteral("請求書");
    case StatementKind::Receipt: return QStringLiteral("領収書");
    case StatementKind::Both: break;
  }
  return QStringLiteral("請求書兼領収書");
}

bool StatementHasPage(const Statement& statement, StatementKind kind) {
  if (kind == StatementKind::Receipt) return statement.hasPayment;
  return !statement.isEmpty();
}
