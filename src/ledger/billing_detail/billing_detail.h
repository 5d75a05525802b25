#pragma once
// The billing detail of one patient's billing month: the seikyu rows the
// detail editor lists, and the save that writes the editor's changes and the
// month's balances together.

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>

#include "core/money.h"
#include "ledger/balances/balance.h"
#include <optional>

class Db;

// One stored seikyu row as the editor lists it.
struct BillingDetailRow {
  std::int32_t id = 0;
  QDate claimMonth;
  QString claimType;             // as stored, shown as it is
  QString providerId;
  QString providerName;          // empty when PROVIDER has no such provider
  std::optional<Money> amount;   // nothing for a NULL amount
  QString item;                  // remarks
};

// The patient's seikyu rows of the month, whatever their provider, in
// service month, claim type and id order.  Throws DbError.
QList<BillingDetailRow> ReadBillingDetailRows(Db& db, std::int32_t patientId, const QDate& month);

// What a save does to one row of the editor.
struct BillingDetailChange {
  enum Kind { Edited, Added, Removed };
  Kind kind = Edited;
  int row = 0;            // the editor's row, named when the row is gone
  std::int32_t id = -1;   // the stored row's seikyu_id; -1 for none
  QString providerId;     // written for an added row only
  Money amount;
  QString item;           // remarks
};

// Writes the changes in order (an edited row gets its amount and item, an
// added one is inserted as entered by hand today with the next id, so that
// the rows of one save get consecutive ids in their order; a removed one is
// deleted), then the month's balance row from the month's sums
// (StoreMonthBalance), all in one write of its own: while another
// workstation holds the same rows it waits a few seconds, then gives up; a
// new id stored elsewhere meanwhile is taken again once.  An edited row that
// another workstation has removed fails the whole save, naming the row.
// Returns the month's balance row as stored.  Throws DbError.
MonthBalance SaveBillingDetail(std::int32_t patientId, const QDate& month,
                               const QList<BillingDetailChange>& changes);
