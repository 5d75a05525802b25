#pragma once
// A patient's latest zandaka row up to a billing month, and what the balance
// list shows from it.  A list load reads every listed patient's row in one
// query, so that it does not ask the server once per patient.

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"

class Db;
class QSqlQuery;

struct BalanceRow {
  QDate claimDate;
  std::optional<Money> previousBalance;
  std::optional<Money> billed;
  std::optional<Money> paid;
  std::optional<Money> carriedForward;
};

// The balance due at the end of `month` from the patient's latest row up to
// it: the month's own row gives zenzan + seikyu - nyukin (NULL amounts as 0),
// an earlier month's row its balance carried out.
Money BalanceDueAfter(const BalanceRow& latest, const QDate& month);

// "ZENZAN, SEIKYU, NYUKIN, KURIKOSHI" of zandaka (each column after
// `prefix`, such as "Z."), read as exact text: BalanceRowFromQuery reads them.
QString BalanceAmountsSql(const QString& prefix = QString());

// The row whose claim_date, zenzan, seikyu, nyukin and kurikoshi stand in the
// query's columns from `firstColumn` on.
BalanceRow BalanceRowFromQuery(const QSqlQuery& query, int firstColumn);

// The patient's latest row up to the month; nothing when it has none.
// Throws DbError.
std::optional<BalanceRow> LatestBalanceRow(Db& db, std::int32_t patientId, const QDate& month);

class LatestBalances {
 public:
  // Reads the rows of the listed patients; throws DbError.
  static LatestBalances Read(Db& db, const QDate& month);

  // The patient's latest row up to the month; nothing when it has none.
  const BalanceRow* find(std::int32_t patientId) const;

 private:
  QHash<std::int32_t, BalanceRow> rows_;
};

// What the balance list shows of a patient's month: the balance the month
// starts from (by the rule of PreviousBalance, but nothing rather than 0
// when the patient has no row up to the month), and the month's billed and
// paid amounts when the month has a balance row.  A NULL amount of the
// month's row shows as nothing.
struct ShownBalance {
  std::optional<Money> previousBalance;
  std::optional<Money> billed;
  std::optional<Money> paid;
};

// The same from the patient's latest row up to the month (`latest`, nothing
// when none): the month's own row gives its amounts, an earlier row its
// carry.  Only a month's row with a NULL zenzan has the server asked for the
// carry of the row before it.  Throws DbError.
ShownBalance ShownBalanceOf(Db& db, std::int32_t patientId, const QDate& month,
                            const std::optional<BalanceRow>& latest);

// The same, every row asked of the server.  Throws DbError.
ShownBalance ReadShownBalance(Db& db, std::int32_t patientId, const QDate& month);

// The amounts of a balance list load: every listed patient's latest row read
// at the start in one query.  When that query fails, each patient's row is
// asked for on its own, so that a row that cannot be read fails only its
// patient.
class BalanceListAmounts {
 public:
  BalanceListAmounts(Db& db, const QDate& month);

  // The patient's amounts; throws DbError when they cannot be read.
  ShownBalance of(std::int32_t patientId);

 private:
  Db& db_;
  QDate month_;
  std::optional<LatestBalances> rows_;
};
