#pragma once
// A document on paper: the print preview, from which the user prints through
// the system's print dialog.

#include <QString>
#include <functional>

#include "document/document.h"

class QPagedPaintDevice;
class QWidget;

// Done when printed, Cancelled when closed without printing, Failed when the
// fonts are missing or the printer cannot be drawn on.
document::Outcome PrintWithPreview(QWidget* parent, const QString& title,
                                   const document::DrawDocument& draw);

// Draws the document's pages onto the printer it is given (the preview's or
// the paper's), as document::DrawAll does, and says how it went.
using DrawOnto = std::function<document::Outcome(QPagedPaintDevice& printer)>;
// The same, with every drawing of the pages left to `drawOnto`: a long
// document is drawn on a worker thread, painter and all, with its progress
// shown, while the window's thread waits.
document::Outcome PrintWithPreview(QWidget* parent, const QString& title,
                                   const DrawOnto& drawOnto);
