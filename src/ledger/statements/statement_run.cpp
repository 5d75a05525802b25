/*
 * Decides which statements of a month are issued and prepares what the run's log and receipt
 * numbering need. SelectStatements filters and checks what ReadStatements returned, reporting a
 * blocking problem apart from notes that let printing go on. For the chosen statements,
 * StatementRunLogOf and StatementReceipts build the input of IssueStatementRun, and
 * WithReceiptNumbers puts the numbers it hands out back on the statements before they are drawn.
 * None of these steps writes to the ledger.
 */
#include "ledger/statements/statement_run.h"

#include <QHash>
#include <QSet>

#include "db/database.h"
#include "core/billing_month.h"
#include "ledger/medical_deduction/deduction_settings.h"

namespace {

QString NamelessProblem(const QStringList& codes) {
  return QStringLiteral("氏名が登録されていない利用者がいます (利用者コード: %1)。\n"
                        "ホロネアで氏名を登録してから発行してください。")
      .arg(codes.join(QStringLiteral(", ")));
}

// For a line flagged providerMissing, providerName already holds the id, so the ids are listed as
// they will be printed, once each.
QStringList MissingProviderNotes(const QList<Statement>& statements) {
  QStringList providers;
  for (const Statement& s : statements)
    for (const StatementLine& line : s.lines)
      if (line.providerMissing && !providers.contains(line.providerName))
        providers << line.providerName;
  if (providers.isEmpty()) return {};
  return {QStringLiteral("事業所の登録がない請求行は、事業所名の代わりに事業所ID (%1) を印刷しました。")
              .arg(providers.join(QStringLiteral(", ")))};
}

}  // namespace

// The result keeps the request's order, or that of the list when no patients are named. Ids should
// be unique, as PatientIdsOfCodes returns them, since a repeated id is selected twice.
StatementSelection SelectStatements(const QList<Statement>& all, const StatementRequest& request) {
  QList<const Statement*> asked;
  if (request.patientIds) {
    QHash<std::int32_t, const Statement*> byId;
    for (const Statement& s : all) byId.insert(s.patientId, &s);
    for (std::int32_t id : *request.patientIds)
      if (const Statement* s = byId.value(id)) asked << s;
  } else {
    for (const Statement& s : all) asked << &s;
  }

  StatementSelection selection;
  QStringList nameless;
  for (const Statement* s : asked) {
    if (!StatementHasPage(*s, request.kind)) {
      ++selection.skipped;
      continue;
    }
    if (s->familyName.isEmpty() && s->firstName.isEmpty()) nameless << s->patientCode;
    selection.statements.append(*s);
  }
  // A problem does not clear the statements, so the caller has to look at problem before drawing.
  // Nameless patients block the run only if they would get a page.
  if (selection.statements.isEmpty()) {
    selection.problem =
        request.kind == StatementKind::Receipt
            ? QStringLiteral("%1分のご入金がある利用者はいません。領収書は発行しません。")
                  .arg(EraMonthText(request.month))
            : QStringLiteral("%1分に請求も入金もある利用者はいません。発行するページはありません。")
                  .arg(EraMonthText(request.month));
  } else if (!nameless.isEmpty()) {
    selection.problem = NamelessProblem(nameless);
  }
  selection.notes = MissingProviderNotes(selection.statements);
  // The receipts show what counts for 医療費控除: providers without a class
  // count nothing, and the run names them.
  if (request.kind != StatementKind::Invoice) {
    QStringList unset;
    for (const Statement& s : selection.statements)
      for (const QString& provider : s.unsetProviders)
        if (!unset.contains(provider)) unset << provider;
    if (const QString warning = UnsetProvidersWarning(unset); !warning.isEmpty())
      selection.notes << warning;
  }
  return selection;
}

StatementSelection ReadAndSelectStatements(Db& db, const StatementRequest& request) {
  // The ids serve twice: the read uses them to limit the rows, the selection to put the pages in
  // the order asked for.
  return SelectStatements(ReadStatements(db, request.month, request.patientIds), request);
}

QString UnnamedIssuerWarning(const OfficeInfo& office) {
  if (!office.name.trimmed().isEmpty()) return QString();
  return QStringLiteral("事業所名が設定されていません。領収書に発行者 (受け取った事業所) が"
                        "印刷されません。\n請求書発行の「事業所情報」で設定してください。");
}

// Codes are compared without surrounding blanks. Each patient is returned once, at the place of
// the first code that names them: codes 12, 7, 12 give two ids. unknown may be null.
QList<std::int32_t> PatientIdsOfCodes(const QList<PatientRecord>& listed, const QStringList& codes,
                                      QStringList* unknown) {
  QHash<QString, std::int32_t> byCode;
  for (const PatientRecord& p : listed) byCode.insert(p.code.trimmed(), p.id);
  QList<std::int32_t> ids;
  QSet<std::int32_t> taken;
  for (const QString& code : codes) {
    const auto it = byCode.constFind(code.trimmed());
    if (it == byCode.cend()) {
      if (unknown) *unknown << code.trimmed();
    } else if (!taken.contains(it.value())) {
      taken.insert(it.value());
      ids << it.value();
    }
  }
  return ids;
}

namespace {

QString RunKindCode(StatementKind kind) {
  switch (kind) {
    case StatementKind::Invoice: return QStringLiteral("invoice");
    case StatementKind::Receipt: return QStringLiteral("receipt");
    case StatementKind::Both: break;
  }
  return QStringLiteral("both");
}

// A month whose payments sum to 0 has no receipt, even on a combined statement.
bool HasReceipt(const Statement& statement, StatementKind kind) {
  return kind != StatementKind::Invoice && statement.hasPayment;
}

}  // namespace

StatementRunLog StatementRunLogOf(const StatementRequest& request,
                                  const QList<Statement>& statements, const QString& target) {
  StatementRunLog log{.period = request.month,
                      .kind = RunKindCode(request.kind),
                      .receiptKind = ReceiptKind::Month,
                      .patientIds = {},
                      .target = target};
  for (const Statement& s : statements) log.patientIds << s.patientId;
  return log;
}

// The amount and the fingerprint both use the month's sum paid, so a changed total changes the
// fingerprint too. The payments are passed as pointers into the statements, which outlive the
// call.
QList<ReceiptToIssue> StatementReceipts(const QList<Statement>& statements, StatementKind kind) {
  QList<ReceiptToIssue> receipts;
  for (const Statement& s : statements) {
    if (!HasReceipt(s, kind)) continue;
    QList<const PaymentSettlement*> payments;
    for (const PaymentSettlement& p : s.receiptPayments) payments << &p;
    receipts << ReceiptToIssue{.patientId = s.patientId,
                               .fingerprint = PaymentsFingerprint(payments, s.paid),
                               .amount = s.paid};
  }
  return receipts;
}

// Works on its own copy of the list. A patient missing from numbers gets a default ReceiptNumber,
// whose number 0 means that the page carries no receipt.
QList<Statement> WithReceiptNumbers(QList<Statement> statements,
                                    const QHash<std::int32_t, ReceiptNumber>& numbers) {
  for (Statement& s : statements) s.receiptNumber = numbers.value(s.patientId);
  return statements;
}
