#include "document/statements_document.h"

document::DrawDocument StatementsDocument(const QList<Statement>& statements,
                                          const OfficeInfo& office, const StatementRequest& request,
                                          Progress* progress) {
  return [&statements, office, request, progress](document::Pages& pages) {
    const int total = int(statements.size());
    if (progress) {
      progress->setTotal(total);
      progress->setDone(0);
    }
    for (int i = 0; i < total; ++i) {
      if (i > 0) pages.newPage();
      DrawStatement(pages, statements[i], office, request.kind, request.issueDate,
                    request.onPaper);
      if (progress) {
        progress->setDone(i + 1);
        progress->throwIfCancelled();
      }
    }
    return true;
  };
}

QString PrintingProblem(const OfficeInfo& office) {
  if (const QString problem = OfficeInfoProblem(office); !problem.isEmpty())
    return QStringLiteral("事業所情報に誤りがあります。\n") + problem;
  return document::MissingFontMessage();
}

