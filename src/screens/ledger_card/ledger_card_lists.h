#pragma once
// The ledger card's lists over the card's rows: the months with their
// totals row, the selected month's seikyu and nyukin rows, and on the tab
// 変更履歴 the patient's change history.

#include <QStringList>
#include <variant>

#include "grid/row_list_model.h"
#include "ledger/history/change_history.h"
#include "ledger/ledger_card/ledger_card_rows.h"

// A month of the months list with what the ledger check found wrong in it,
// one note per rule.
struct CardMonthLine {
  CardMonth month;
  QStringList notes;
};

// A row of the months list: a month, or the totals row after the months.
using CardListRow = std::variant<CardMonthLine, CardTotals>;

enum class CardMonthColumn {
  ClaimDate,
  ClaimMonth,
  PreviousBalance,
  CareBilled,
  SelfPayBilled,
  Billed,
  Paid,
  PaidOn,
  CarriedForward,
  CheckNotes,
};

class CardMonthListModel : public RowListModel<CardListRow, CardMonthColumn> {
 public:
  static QList<ColumnSpec> columns();
  // The month a row shows; nothing for the totals row or outside the list.
  const CardMonthLine* monthOfRow(int row) const;

 protected:
  void showRecord(int row) override;

 private:
  void showTotals(int row, const CardTotals& totals);
};

enum class CardBilledColumn { ServiceMonth, ProviderId, ProviderName, ClaimType, Amount, Remarks };

class CardBilledListModel : public RowListModel<CardBilledRow, CardBilledColumn> {
 public:
  static QList<ColumnSpec> columns();

 protected:
  void showRecord(int row) override;
};

enum class CardPaidColumn { PaidOn, Amount };

class CardPaidListModel : public RowListModel<CardPaidRow, CardPaidColumn> {
 public:
  static QList<ColumnSpec> columns();

 protected:
  void showRecord(int row) override;
};

enum class CardHistoryColumn { ChangedAt, Operation, BillingMonth, Description, Workstation };

class CardHistoryListModel : public RowListModel<ChangeEntry, CardHistoryColumn> {
 public:
  static QList<ColumnSpec> columns();

 protected:
  void showRecord(int row) override;
};
