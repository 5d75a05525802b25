#pragma once
// The detail editor's rows: the month's stored seikyu rows and the rows added
// with 新規, each with what the user has done to it.

#include "grid/row_list_model.h"
#include "ledger/billing_detail/billing_detail.h"

enum class BillingDetailColumn {
  Id,             // hidden
  ClaimType,      // hidden
  ProviderId,     // typed only into an added row
  ProviderName,
  ClaimMonth,
  Amount,
  Item,
};

struct BillingDetailLine {
  enum State {
    Loaded,    // as read from seikyu
    Changed,   // read from seikyu, then edited
    Added,     // added with 新規, not stored yet
    Removed,   // read from seikyu, removed with 削除 (the row is hidden)
  };
  State state = Loaded;
  BillingDetailRow stored;   // id 0 for an added row
};

class BillingDetailModel : public RowListModel<BillingDetailLine, BillingDetailColumn> {
 public:
  using RowListModel::RowListModel;

  static QList<ColumnSpec> columns();

  // A closed month's rows: every cell locked, the rows shown later too.
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

 protected:
  void showRecord(int row) override;

 private:
  bool readOnly_ = false;
};
