#pragma once
// The columns the grid tests share: a small balance list with a hidden key,
// a locked text, a tick box, three amounts and the balance the grid computes.

#include <QList>
#include <QString>
#include <ostream>

#include "grid/list_grid.h"
#include "qstring_printer.h"

namespace grid_test {

enum Col { kPatId = 1, kCode, kName, kCheck, kZenzan, kSeikyu, kNyukin, kKurikoshi };

inline QList<ColumnSpec> BalanceColumns() {
  ColumnSpec patId{"PAT_ID", "PAT_ID"};
  patId.hidden = true;
  ColumnSpec code{"PAT_CD", "利用者コード", 10};
  code.locked = true;
  ColumnSpec name{"PAT_NAME", "利用者氏名", 12.58};
  ColumnSpec check{"CHECK", "選択", 5.37};
  check.kind = CellKind::Check;
  ColumnSpec zenzan{"ZENZAN", "前月残高"};
  zenzan.kind = CellKind::Money;
  ColumnSpec seikyu{"SEIKYU", "請求額"};
  seikyu.kind = CellKind::Money;
  seikyu.locked = true;
  ColumnSpec nyukin{"NYUKIN", "入金額"};
  nyukin.kind = CellKind::Money;
  ColumnSpec kurikoshi{"KURIKOSHI", "差引残高"};
  kurikoshi.kind = CellKind::Money;
  kurikoshi.locked = true;
  kurikoshi.formula = {{"ZENZAN", 1}, {"SEIKYU", 1}, {"NYUKIN", -1}};
  return {patId, code, name, check, zenzan, seikyu, nyukin, kurikoshi};
}

}  // namespace grid_test
