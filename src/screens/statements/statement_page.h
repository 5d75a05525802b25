#pragma once
// The printed statement of one patient: the bill of the month above, the
// receipt for the month's payment below a cutting line.

#include <QDate>
#include <QString>

#include "screens/statements/office_info.h"
#include "screens/statements/statement_data.h"

namespace document {
class Pages;
}

enum class StatementKind {
  Both,     // 請求書兼領収書
  Invoice,  // 請求書 only
  Receipt,  // 領収書 only
};

QString StatementKindTitle(StatementKind kind);

// Whether a patient gets a page of this kind: something billed or paid, and
// for a receipt alone a payment.
bool StatementHasPage(const Statement& statement, StatementKind kind);

// "令和8年12月5日".
QString EraDateText(const QDate& date);

// Draws the statement on the current page (and continuation pages when its
// rows do not fit on one).
void DrawStatement(document::Pages& pages, const Statement& statement, const OfficeInfo& office,
                   StatementKind kind, const QDate& issueDate);
