#include "scripted_platform.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

ScriptedPlatform::ScriptedPlatform() { setPlatform(this); }
ScriptedPlatform::~ScriptedPlatform() { setPlatform(nullptr); }

MsgAnswer ScriptedPlatform::messageBox(QWidget*, const QString& caption, MsgIcon icon,
                                       MsgButtons buttons, const QString& text) {
  messages.append({caption, icon, buttons, text});
  // An OK-only box returns before the queue is touched, so a queued answer waits for the next box
  // that offers a choice.
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  if (answers.empty())
    return buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
  MsgAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedPlatform::saveFileDialog(QWidget*, const QString& filter,
                                                        const QString& defaultExt,
                                                        const QString& initialPath) {
  saveFilters.append(filter);
  saveInitialPaths.append(initialPath);
  if (saveAnswers.empty()) return std::nullopt;
  std::optional<QString> answer = saveAnswers.front();
  saveAnswers.pop_front();
  // With the default extension "csv", "list" comes back as "list.csv" and "list.txt" stays as it
  // is; Cancel and an empty name pass through unchanged.
  if (answer && !answer->isEmpty() && !defaultExt.isEmpty() && QFileInfo(*answer).suffix().isEmpty())
    *answer += "." + defaultExt;
  return answer;
}

std::optional<QString> ScriptedPlatform::openFileDialog(QWidget*, const QString&, const QString&,
                                                        const QString& initialPath) {
  openInitialPaths.append(initialPath);
  if (openAnswers.empty()) return std::nullopt;
  std::optional<QString> answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

QString ScriptedPlatform::readRegistryValue(const QString& path) {
  if (registryAnswer) return *registryAnswer;
  return Platform::readRegistryValue(path);
}

ToolResult ScriptedPlatform::runTool(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& extraEnv) {
  ToolCall call{program, arguments, extraEnv};
  toolCalls.append(call);
  if (toolStandIn) return toolStandIn(call);
  return Platform::runTool(program, arguments, extraEnv);
}

bool ScriptedPlatform::printPreview(QWidget*, QPrinter& printer,
                                    const std::function<void(QPrinter*)>& paint) {
  ++previewsShown;
  // Never a real printer: a file the test reads, or one thrown away.
  QTemporaryDir scratch;
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The scratch folder is deleted on return, so only a file at previewPdf can be read afterwards.
  printer.setOutputFileName(previewPdf.isEmpty() ? scratch.filePath("preview.pdf") : previewPdf);
  paint(&printer);
  return printAnswer;
}

QStringList ScriptedPlatform::messageTexts() const {
  QStringList texts;
  for (const ShownMessage& m : messages) texts << m.text;
  return texts;
}
