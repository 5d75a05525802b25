#pragma once
// The debit import's preview list: one row per record of the result file,
// in the file's order, each keeping what the preview made of its record and
// the user's choice for a ticked 入金済 row.

#include <QList>
#include <optional>

#include "grid/list_grid.h"
#include "grid/row_list_model.h"
#include "ledger/debit_import/debit_preview.h"

// The list's columns in their order.
enum class DebitPreviewColumn {
  Tick,
  Action,
  RecordNumber,
  CustomerNumber,
  PatientId,
  PatientCode,
  PatientName,
  HolderName,
  DebitAmount,
  Result,
  Balance,
  Paid,
  Remarks,
};

struct DebitPreviewLine {
  int recordIndex = 0;  // into the file's data records
  DebitPreviewRow preview;
  // For a ticked 入金済 row: add the debit to the payment (true) or replace
  // the payment with it (false); nothing until the user has chosen.
  std::optional<bool> adding;
};

class DebitPreviewListModel : public RowListModel<DebitPreviewLine, DebitPreviewColumn> {
 public:
  using RowListModel::RowListModel;

  static QList<ColumnSpec> columns();
  // The lines of the preview's rows, which follow the file's records.
  static std::vector<DebitPreviewLine> linesOf(const QList<DebitPreviewRow>& rows);

  bool isTicked(int row) const;
  void setTicked(int row, bool ticked);
  // Writes the row's action; a ticked 入金済 row says what its import will
  // do with the payment.
  void showAction(int row);

 protected:
  // Ticks the rows the import takes as they come.
  void showRecord(int row) override;
};
