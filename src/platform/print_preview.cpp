/*
 * Shows a document in the print preview and reports how it ended. Both overloads meet in the
 * second one, which checks the fonts before a printer is set up and keeps the result of the latest
 * drawing.
 */
#include "platform/print_preview.h"

#include <QPageLayout>
#include <QPrinter>

#include "platform/platform.h"

document::Outcome PrintWithPreview(QWidget* parent, const QString& title,
                                   const document::DrawDocument& draw) {
  return PrintWithPreview(parent, title, [&draw](QPagedPaintDevice& printer) {
    return document::DrawAll(printer, draw);
  });
}

document::Outcome PrintWithPreview(QWidget* parent, const QString& title,
                                   const DrawOnto& drawOnto) {
  using document::Outcome;
  if (const QString fonts = document::MissingFontMessage(); !fonts.isEmpty())
    return {Outcome::Failed, fonts, 0};
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(document::A4Layout());
  printer.setDocName(title);
  // Stands if the preview closes without having drawn anything.
  Outcome last{Outcome::Cancelled, QString(), 0};
  const bool printed = platform().printPreview(parent, printer, [&](QPrinter* target) {
    last = drawOnto(*target);
  });
  // A failed drawing outranks the user's choice, so its message is not lost when the preview is
  // closed.
  if (last.status == Outcome::Failed) return last;
  if (!printed) return {Outcome::Cancelled, QString(), last.pages};
  return {Outcome::Done, QString(), last.pages};
}
