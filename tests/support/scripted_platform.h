#pragma once
// A platform for tests: records every message box and answers it, answers
// the save dialog from a queue, and can stand in for the external tool.

#include <QList>
#include <QString>
#include <deque>
#include <functional>

#include "platform/platform.h"

struct ShownMessage {
  QString caption;
  MsgIcon icon;
  MsgButtons buttons;
  QString text;
};

struct ToolCall {
  QString program;
  QStringList arguments;
  QProcessEnvironment extraEnv;
};

class ScriptedPlatform : public Platform {
 public:
  ScriptedPlatform();   // installs itself
  ~ScriptedPlatform() override;  // restores the desktop platform

  MsgAnswer messageBox(QWidget* parent, const QString& caption, MsgIcon icon, MsgButtons buttons,
                       const QString& text) override;
  std::optional<QString> saveFileDialog(QWidget* parent, const QString& filter,
                                        const QString& defaultExt,
                                        const QString& initialPath) override;
  std::optional<QString> openFileDialog(QWidget* parent, const QString& caption,
                                        const QString& filter,
                                        const QString& initialPath) override;
  QString readRegistryValue(const QString& path) override;
  ToolResult runTool(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& extraEnv) override;
  bool printPreview(QWidget* parent, QPrinter& printer,
                    const std::function<void(QPrinter*)>& paint) override;

  // Answers for boxes with a choice, in order; when the queue is empty, OK
  // for OK/Cancel boxes and Yes for the others.
  std::deque<MsgAnswer> answers;
  QList<ShownMessage> messages;

  // What the save dialog returns, in order; an empty optional is Cancel.  A
  // name typed without extension gets the default extension as the desktop
  // dialog adds it.
  std::deque<std::optional<QString>> saveAnswers;
  QList<QString> saveInitialPaths;  // the path each dialog opened with
  QList<QString> saveFilters;

  // What the open dialog returns, in order; an empty optional is Cancel.
  std::deque<std::optional<QString>> openAnswers;
  QList<QString> openInitialPaths;  // the path each open dialog started at

  // Registry: answered from here when set, else as on the desktop.
  std::optional<QString> registryAnswer;

  // Tool runs: recorded; run for real unless `toolStandIn` is set.
  QList<ToolCall> toolCalls;
  std::function<ToolResult(const ToolCall&)> toolStandIn;

  // Print preview: the document is drawn as the preview would draw it, into
  // a PDF file at `previewPdf` when that is set (so a test reads what would
  // be printed); then the preview answers `printAnswer` (true: printed).
  QString previewPdf;
  bool printAnswer = true;
  int previewsShown = 0;

  QStringList messageTexts() const;
};
