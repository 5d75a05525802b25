#pragma once
// Every listed patient's latest zandaka row up to a billing month, read in
// one query so that a list load does not ask the server once per patient.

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
  std::optional<Money> zenzan;
  std::optional<Money> seikyu;
  std::optional<Money> nyukin;
  std::optional<Money> kurikoshi;
};

// "ZENZAN, SEIKYU, NYUKIN, KURIKOSHI" of zandaka (each column after
// `prefix`, such as "Z."), read as exact text: BalanceRowFromQuery reads them.
QString BalanceAmountsSql(const QString& prefix = QString());

// The row whose claim_date, zenzan, seikyu, nyukin and kurikoshi stand in the
// query's columns from `firstColumn` on.
BalanceRow BalanceRowFromQuery(const QSqlQuery& query, int firstColumn);

class LatestBalances {
 public:
  // Reads the rows of the patients with SHOW_FLAG=1; throws DbError.
  static LatestBalances Read(Db& db, const QDate& month);

  // The patient's latest row up to the month; nothing when it has none.
  const BalanceRow* find(std::int32_t patientId) const;

 private:
  QHash<std::int32_t, BalanceRow> rows_;
};
