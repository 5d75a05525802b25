/*
 * Turns a list of statements into one document, each patient starting on a new page, and words the
 * messages for a run that cannot be printed or recorded.
 */
#include "document/statements_document.h"

#include <QFile>

document::DrawDocument StatementsDocument(const QList<Statement>& statements,
                                          const OfficeInfo& office, const StatementRequest& request,
                                          Progress* progress) {
  // The drawing runs after this function has returned: office and request are copied, the
  // statements only referenced.
  return [&statements, office, request, progress](document::Pages& pages) {
    const int total = int(statements.size());
    if (progress) {
      progress->setTotal(total);
      progress->setDone(0);
    }
    for (int i = 0; i < total; ++i) {
      // DrawStatement has cleared its page start by now, so this page gets no continuation
      // heading.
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


QString DiscardUnrecordedRun(const QString& pdf, const document::Outcome& outcome) {
  // The failed run is handled first; the messages below are for pages that were really produced.
  if (!outcome.ok())
    return QStringLiteral("発行を記録できませんでした。領収書番号は付けていません。\n");
  if (!pdf.isEmpty()) {
    QFile::remove(pdf);
    return QStringLiteral("発行を記録できなかったため、書き出したファイルを削除しました。"
                          "もう一度発行してください。\n");
  }
  return QStringLiteral("印刷しましたが、発行を記録できませんでした。印刷した領収書の番号は"
                        "使わず、もう一度発行してください。\n");
}
