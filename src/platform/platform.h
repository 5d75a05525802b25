#pragma once
// The few things the screens need from the desktop: message boxes, the file
// dialogs and the print preview, beside what the machine offers below any
// window (core/system.h).  Screens call them through platform() so that
// tests can put a scripted stand-in in its place; that stand-in is the
// system's too.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/system.h"

class QPrinter;
class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class Platform : public System {
 public:
  virtual ~Platform() = default;

  virtual MsgAnswer messageBox(QWidget* parent, const QString& caption, MsgIcon icon,
                               MsgButtons buttons, const QString& text);

  // Shows a save dialog.  `filter` uses the "description|pattern|…" form;
  // `defaultExt` is added to a name typed without an extension.  Returns the
  // chosen full path, or nothing when the user cancelled.
  virtual std::optional<QString> saveFileDialog(QWidget* parent, const QString& filter,
                                                const QString& defaultExt,
                                                const QString& initialPath);

  // Shows an open dialog for an existing file, starting at `initialPath` (a
  // folder or a file); `filter` in the save dialog's form.  Returns the
  // chosen full path, or nothing when the user cancelled.
  virtual std::optional<QString> openFileDialog(QWidget* parent, const QString& caption,
                                                const QString& filter,
                                                const QString& initialPath);

  // Shows the print preview of a document set up on `printer`; `paint` draws
  // every page onto the printer it is given (again whenever the preview
  // redraws).  The user prints through the system's print dialog from there.
  // Returns true when the document was printed.
  virtual bool printPreview(QWidget* parent, QPrinter& printer,
                            const std::function<void(QPrinter* target)>& paint);
};

Platform& platform();
// Replaces the platform (tests); nullptr restores the desktop one.
void setPlatform(Platform* replacement);

// A message box with the program's title as its caption.
MsgAnswer ShowMessage(MsgIcon icon, MsgButtons buttons, const QString& text,
                      QWidget* parent = nullptr);
