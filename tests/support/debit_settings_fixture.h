#pragma once
// Debit settings a request can be written with, for the tests of the
// request's screen and command: 委託者 0001234567 ﾎﾛﾈ, the office's account
// 0005-001 普通 7654321, every other setting its default.

#include "ledger/debit_request/debit_settings.h"

inline DebitSettings WritableDebitSettings() {
  DebitSettings s;
  s.consignorCode = "0001234567";
  s.consignorName = "ﾎﾛﾈ";
  s.bankCode = "0005";
  s.branchCode = "001";
  s.accountNumber = "7654321";
  return s;
}
