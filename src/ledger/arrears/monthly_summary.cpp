#include "ledger/arrears/monthly_summary.h"

#include <QSqlQuery>
#include <algorithm>

#include "db/database.h"
#include "core/billing_month.h"
#include "core/claim_type.h"
#include "ledger/balances/balance_sql.h"

namespace {

// The figures of a month index the server returned; nothing for one outside
// the window.
MonthFigures* monthAt(QList<MonthFigures>& months, const QVariant& index) {
  const int i = index.toInt();
  return (i >= 0 && i < months.size()) ? &months[i] : nullptr;
}

struct Window {
  QDate first;  // first day of the oldest month
  QDate next;   // first day of the month after the last
  int count;

  // The expression giving a date column's month as 0 (the oldest) to count-1;
  // `values` gets its parameter.
  QString monthIndex(const QString& column, QVariantList& values) const {
    values << first.year() * 12 + first.month();
    return "(EXTRACT(YEAR FROM " + column + ")*12+EXTRACT(MONTH FROM " + column +
           ")-CAST(? AS INTEGER))";
  }
  QString rowsWithin(const QString& column, QVariantList& values) const {
    values << first << next;
    return column + ">=? AND " + column + "<?";
  }
};

// Each piece is made in a statement of its own, as each appends its
// parameters' values in the order of the text.
void readBilled(Db& db, const Window& window, QList<MonthFigures>& months) {
  const QString care = QString::number(kClaimTypeCare);
  const QString selfPay = QString::number(kClaimTypeSelfPay);
  auto ofType = [](const QString& condition) {
    return ExactMoneySql("SUM(CASE WHEN " + condition + " THEN COALESCE(S.KINGAKU,0) ELSE 0 END)");
  };
  QVariantList values;
  const QString index = window.monthIndex("S.CLAIM_DATE", values);
  const QString within = window.rowsWithin("S.CLAIM_DATE", values);
  QSqlQuery query = db.query(
      "SELECT " + index + ", " + ofType("S.CLAIM_TYPE=" + care) + ", " +
      ofType("S.CLAIM_TYPE=" + selfPay) + ", " +
      ofType("S.CLAIM_TYPE IS NULL OR S.CLAIM_TYPE NOT IN (" + care + "," + selfPay + ")") + ", " +
      ExactMoneySql("SUM(COALESCE(S.KINGAKU,0))") + " FROM SEIKYU S WHERE " + within +
      " GROUP BY 1",
      values);
  while (query.next()) {
    MonthFigures* figures = monthAt(months, query.value(0));
    if (!figures) continue;
    figures->billedCare = MoneyFromFieldOrZero(query.value(1));
    figures->billedSelfPay = MoneyFromFieldOrZero(query.value(2));
    figures->billedOther = MoneyFromFieldOrZero(query.value(3));
    figures->billedTotal = MoneyFromFieldOrZero(query.value(4));
  }
  CheckQuery(query);
}

void readPaid(Db& db, const Window& window, QList<MonthFigures>& months) {
  QVariantList values;
  const QString index = window.monthIndex("N.CLAIM_DATE", values);
  const QString within = window.rowsWithin("N.CLAIM_DATE", values);
  QSqlQuery query = db.query("SELECT " + index + ", " +
                                 ExactMoneySql("SUM(COALESCE(N.KINGAKU,0))") +
                                 " FROM NYUKIN N WHERE " + within + " GROUP BY 1",
                             values);
  while (query.next()) {
    if (MonthFigures* figures = monthAt(months, query.value(0)))
      figures->paid = MoneyFromFieldOrZero(query.value(1));
  }
  CheckQuery(query);
}

// A patient's balance at a month's end is the kurikoshi of the latest row up
// to that month, so each row's balance holds from its month up to the month
// of the patient's next row (or the window's end); the balance before the
// window (the latest earlier row's) holds from the window's start.  The
// server groups the rows by those two month indexes and sums their
// balances; the few groups are then spread over the months they cover.
void readBalances(Db& db, const Window& window, QList<MonthFigures>& months) {
  QVariantList values{window.count};
  const QString index = window.monthIndex("Z.CLAIM_DATE", values);
  const QString within = window.rowsWithin("Z.CLAIM_DATE", values);
  values << window.first.addDays(-1) << window.first;
  const QString rows =
      "SELECT Z.PATIENT_ID, Z.CLAIM_DATE, " + index +
      " AS I, COALESCE(Z.KURIKOSHI,0) AS BALANCE"
      " FROM ZANDAKA Z JOIN PATIENT P ON P.PATIENT_ID=Z.PATIENT_ID WHERE " + within +
      " UNION ALL"
      " SELECT P.PATIENT_ID, CAST(? AS DATE), 0,"
      " COALESCE(" + EarlierCarrySql("P.PATIENT_ID", "?") +
      ", 0) FROM PATIENT P";
  const QString spans = "SELECT R.I, R.BALANCE, LEAD(R.I, 1, CAST(? AS INTEGER))"
                        " OVER (PARTITION BY R.PATIENT_ID ORDER BY R.CLAIM_DATE) AS J"
                        " FROM (" + rows + ") R";
  QSqlQuery query = db.query(
      "SELECT S.I, S.J, " +
      ExactMoneySql("SUM(CASE WHEN S.BALANCE>0 THEN S.BALANCE ELSE 0 END)") + ", " +
      ExactMoneySql("SUM(CASE WHEN S.BALANCE<0 THEN S.BALANCE ELSE 0 END)") +
      ", SUM(CASE WHEN S.BALANCE>0 THEN 1 ELSE 0 END)"
      " FROM (" + spans + ") S WHERE S.I<S.J GROUP BY S.I, S.J",
      values);
  while (query.next()) {
    const int from = std::max(query.value(0).toInt(), 0);
    const int to = std::min(query.value(1).toInt(), int(months.size()));
    const Money owed = MoneyFromFieldOrZero(query.value(2));
    const Money credit = MoneyFromFieldOrZero(query.value(3));
    const int debtors = query.value(4).toInt();
    for (int index = from; index < to; ++index) {
      months[index].outstanding += owed;
      months[index].credits += credit;
      months[index].debtors += debtors;
    }
  }
  CheckQuery(query);
}

}  // namespace

QList<MonthFigures> ReadMonthlySummary(Db& db, const QDate& lastMonth, int count) {
  const QDate last = MonthStart(lastMonth);
  const Window window{AddMonths(last, -(count - 1)), AddMonths(last, 1), count};
  QList<MonthFigures> months;
  for (int index = 0; index < count; ++index) {
    MonthFigures figures;
    figures.month = AddMonths(window.first, index);
    months.append(figures);
  }
  readBilled(db, window, months);
  readPaid(db, window, months);
  readBalances(db, window, months);
  return months;
}
