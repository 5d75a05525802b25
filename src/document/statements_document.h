#pragma once
// The document of a run of statements: the pages of the selected patients one
// after another, for a PDF file or for paper.

#include <QList>
#include <QString>

#include "core/progress.h"
#include "document/document.h"
#include "document/statement_page.h"
#include "ledger/statements/statement_run.h"

// The pages of the selected statements, for document::WritePdf or
// PrintWithPreview; `statements` (and `progress`) must outlive the document.
// `progress`, when given, counts the patients drawn; a cancel asked for there
// stops the drawing after the patient's pages (the outcome is Cancelled and
// nothing is kept).
document::DrawDocument StatementsDocument(const QList<Statement>& statements,
                                          const OfficeInfo& office, const StatementRequest& request,
                                          Progress* progress = nullptr);

// Empty when the office particulars and the fonts allow printing; otherwise
// the message for the user.
QString PrintingProblem(const OfficeInfo& office);


// After a run whose receipt numbers and log could not be stored: removes the
// PDF file `pdf` it wrote (empty for paper), whose numbers count for
// nothing, and says what became of the pages, for the user, ahead of the
// reason.
QString DiscardUnrecordedRun(const QString& pdf, const document::Outcome& outcome);
