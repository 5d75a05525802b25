#pragma once
// The printed statement of one patient: the bill of the month above, the
// receipt for the month's payment below a cutting line.

#include <QDate>
#include <QString>

#include "ledger/statements/office_info.h"
#include "ledger/statements/statement_data.h"

namespace document {
class Pages;
}

// Draws the statement on the current page (and continuation pages when its
// rows do not fit on one).
void DrawStatement(document::Pages& pages, const Statement& statement, const OfficeInfo& office,
                   StatementKind kind, const QDate& issueDate, bool onPaper = false);

// The receipt's number at the right of its title row (`top` is the title's
// top), with 再発行 or 訂正 boxed beside it when the receipt was issued before;
// nothing for a receipt without a number.
void DrawReceiptNumber(document::Page& page, double top, const ReceiptNumber& number);
