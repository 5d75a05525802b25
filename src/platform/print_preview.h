#pragma once
// A document on paper: the print preview, from which the user prints through
// the system's print dialog.

#include <QString>

#include "document/document.h"

class QWidget;

// Done when printed, Cancelled when closed without printing, Failed when the
// fonts are missing or the printer cannot be drawn on.
document::Outcome PrintWithPreview(QWidget* parent, const QString& title,
                                   const document::DrawDocument& draw);
