#pragma once
// The lists of 振込入金: one row per transfer of the file, each keeping what
// the matching made of it and the office's choices (add to or replace a
// month's payment, remember the payer name).  The window shows the matched
// transfers in one list and the unmatched ones in another.

#include <optional>
#include <vector>

#include "grid/list_grid.h"
#include "grid/row_list_model.h"
#include "ledger/transfers/transfer_match.h"

enum class TransferColumn {
  Tick,
  Action,
  Line,
  Date,
  Amount,
  Payer,
  PatientCode,
  PatientName,
  Reason,
  Owed,
};

struct TransferLine {
  int index = 0;  // into the file's transfers
  TransferProposal proposal;
  // For a ticked 入金済 row: add (true) or replace (false); nothing until chosen.
  std::optional<bool> adding;
  bool remember = false;
};

class TransferListModel : public RowListModel<TransferLine, TransferColumn> {
 public:
  using RowListModel::RowListModel;

  static QList<ColumnSpec> columns();

  bool isTicked(int row) const;
  void setTicked(int row, bool ticked);
  void showAction(int row);

 protected:
  void showRecord(int row) override;
};
