#pragma once
// The 全銀協 預金口座振替 依頼データ (種別コード 91) of a request: records of
// 120 bytes in JIS X 0201, a header, a data record a debit, a trailer with
// the count and the total, and an end record, each followed by CR LF or by
// nothing as the settings say.  Bank and branch names are left blank unless
// the settings ask for them: then they come from the zengin table in the
// bank's characters, cut to 15, blank for a code the table does not know.
// The result code is 0 and the trailer's 振替済/振替不能 fields are zeros.
// The customer number is written right-aligned with zeros.

#include <QByteArray>

#include "ledger/debit_request/debit_request.h"
#include "ledger/debit_request/debit_settings.h"

// The file's bytes; throws InputError when the settings or a row cannot be
// written (a name outside the bank's characters, a count the trailer cannot
// hold).
QByteArray DebitRequestBytes(const DebitRequest& request, const DebitSettings& settings);
