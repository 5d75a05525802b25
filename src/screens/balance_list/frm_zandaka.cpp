#include "screens/balance_list/frm_zandaka.h"

FrmZandaka::FrmZandaka(QWidget* parent) : QWidget(parent) {
  setWindowTitle("請求残高一覧");
}
