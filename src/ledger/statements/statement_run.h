#pragma once
// Issuing the statements of a billing month: which patients get a page and
// what stops the run before anything is written.  The screen and the command
// line share it; document/statements_document draws the pages.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ledger/patients/patients.h"
#include "ledger/statements/office_info.h"
#include "ledger/statements/receipt_numbers.h"
#include "ledger/statements/statement_data.h"

struct StatementRequest {
  QDate month;  // the billing month
  QDate issueDate;
  StatementKind kind = StatementKind::Both;
  // The patients in the order of their pages; nothing: every listed patient.
  std::optional<QList<std::int32_t>> patientIds = std::nullopt;
  // Printed on paper (the 収入印紙 box may be due) rather than written to a
  // PDF file that is sent.
  bool onPaper = false;
};

struct StatementSelection {
  QList<Statement> statements;  // the patients that get pages, in order
  int skipped = 0;              // patients asked for that get no page
  // Why nothing may be issued; empty when the pages can be drawn.
  QString problem;
  // Printed all the same but worth telling: lines whose provider is gone.
  QStringList notes;
};

// Picks the statements of the request out of every listed patient's and
// checks them.
StatementSelection SelectStatements(const QList<Statement>& all, const StatementRequest& request);

// Reads the month's ledger (only the request's patients' rows when it names
// a few) and selects; throws DbError.
StatementSelection ReadAndSelectStatements(Db& db, const StatementRequest& request);

// Empty when the office has a name; otherwise the warning that the receipts
// will name no issuer.  Printing goes on after it.
QString UnnamedIssuerWarning(const OfficeInfo& office);

// The patients' ids by their codes among the listed patients; `unknown`
// receives the codes no listed patient has.
QList<std::int32_t> PatientIdsOfCodes(const QList<PatientRecord>& listed, const QStringList& codes,
                                      QStringList* unknown);

// The log entry of a run that issues `statements` to `target` (the file; empty
// for paper).
StatementRunLog StatementRunLogOf(const StatementRequest& request,
                                  const QList<Statement>& statements, const QString& target);

// The receipts of the run: one per statement with a payment, none when only
// invoices are issued.
QList<ReceiptToIssue> StatementReceipts(const QList<Statement>& statements, StatementKind kind);

// The statements with the numbers the run gave their receipts.
QList<Statement> WithReceiptNumbers(QList<Statement> statements,
                                    const QHash<std::int32_t, ReceiptNumber>& numbers);
