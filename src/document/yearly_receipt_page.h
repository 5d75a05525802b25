#pragma once
// 年間領収書（医療費控除用）: one patient's payments of a calendar year, what
// each settled and the amount that counts for 医療費控除, with the issuer and
// the care-plan office.

#include <QDate>
#include <QList>

#include "core/progress.h"
#include "document/document.h"
#include "ledger/statements/office_info.h"
#include "ledger/yearly_receipts/yearly_receipt.h"

// Draws one patient's statement from the current page on (continuation pages
// when its lines do not fit).
void DrawYearlyReceipt(document::Pages& pages, const YearlyReceipt& receipt,
                       const OfficeInfo& office, const QDate& issueDate);

// The pages of every receipt, one patient after another; `receipts` (and
// `progress`) must outlive the document.  A cancel asked for through
// `progress` stops after the patient's pages.
document::DrawDocument YearlyReceiptsDocument(const QList<YearlyReceipt>& receipts,
                                              const OfficeInfo& office, const QDate& issueDate,
                                              Progress* progress = nullptr);

QString YearlyReceiptTitle();
