#pragma once
// The rows of 帳簿の点検's list: a break of the ledger's rules a row, with
// the patient it belongs to.

#include <optional>

#include "grid/row_list_model.h"
#include "ledger/check/ledger_check.h"

struct BreakListRow {
  LedgerBreak ledgerBreak;
  // Nothing when the billing product no longer has the patient.
  std::optional<PatientLabel> patient;
};

enum class BreakColumn { PatientId, PatientCode, PatientName, Month, Rule, RuleText, Stored, Expected };

class BreakListModel : public RowListModel<BreakListRow, BreakColumn> {
 public:
  static QList<ColumnSpec> columns();

 protected:
  void showRecord(int row) override;
};
