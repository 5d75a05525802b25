#pragma once
// The document of a run of statements: the pages of the selected patients one
// after another, for a PDF file or for paper.

#include <QList>
#include <QString>
#include <functional>

#include "document/document.h"
#include "document/statement_page.h"
#include "ledger/statements/statement_run.h"

// Called after each patient's pages with the patients done and the total;
// returns false to stop (cancel).
using StatementProgress = std::function<bool(int done, int total)>;

// The pages of the selected statements, for document::WritePdf or
// PrintWithPreview; `statements` must outlive the document.
document::DrawDocument StatementsDocument(const QList<Statement>& statements,
                                          const OfficeInfo& office, const StatementRequest& request,
                                          const StatementProgress& progress);

// Empty when the office particulars and the fonts allow printing; otherwise
// the message for the user.
QString PrintingProblem(const OfficeInfo& office);

