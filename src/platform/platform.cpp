/*
 * Carries out the desktop dialogs with Qt and translates between the program's own icons, buttons,
 * answers and filters and those of Qt. Callers reach the dialogs through platform(), which returns
 * the replacement when one is set and otherwise a single desktop object. ShowMessage stands in
 * front of the message box: while the program quits on a signal it reports the text and answers by
 * itself instead of opening a window.
 */
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app_info.h"
#include "platform/quit_signals.h"

namespace {

// Not owned: whoever sets it keeps it alive until it is replaced or cleared. Null means the
// desktop platform.
Platform* g_replacement = nullptr;

QMessageBox::Icon toQtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

// "Excel (*.xls)|*.xls|All (*.*)|*.*" -> "Excel (*.xls);;All (*.*)"
QString toQtFilter(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList choices;
  // Takes the parts in pairs; a last description without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    // Qt reads the patterns from the parentheses, separated by spaces: "Sheets|*.xls;*.xlsx"
    // becomes "Sheets (*.xls *.xlsx)". A description that already has a parenthesis is used as it
    // is, and its pattern part is ignored.
    choices << (description.contains('(') ? description
                                          : description + " (" + QString(pattern).replace(';', ' ') + ")");
  }
  return choices.join(";;");
}

}  // namespace

MsgAnswer Platform::messageBox(QWidget* parent, const QString& caption, MsgIcon icon,
                               MsgButtons buttons, const QString& text) {
  QMessageBox box(toQtIcon(icon), caption, text, toQtButtons(buttons), parent);
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: break;
  }
  // Escape or the close box: the safe answer of each kind of box.
  return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

std::optional<QString> Platform::saveFileDialog(QWidget* parent, const QString& filter,
                                                const QString& defaultExt,
                                                const QString& initialPath) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(toQtFilter(filter));
  dialog.setDefaultSuffix(defaultExt);
  // Without a path the dialog keeps its own starting folder and an empty name.
  if (!initialPath.isEmpty()) dialog.selectFile(initialPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

std::optional<QString> Platform::openFileDialog(QWidget* parent, const QString& caption,
                                                const QString& filter,
                                                const QString& initialPath) {
  QFileDialog dialog(parent, caption);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(toQtFilter(filter));
  // A folder is only opened, while a file is also preselected; with an empty path neither happens.
  if (QFileInfo(initialPath).isDir())
    dialog.setDirectory(initialPath);
  else if (!initialPath.isEmpty())
    dialog.selectFile(initialPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

Platform& platform() {
  // Made on the first call and kept until the program ends, so the reference can be used at any
  // time in between.
  static Platform desktop;
  return g_replacement ? *g_replacement : desktop;
}

void setPlatform(Platform* replacement) {
  g_replacement = replacement;
  // The same pointer goes to the system below, so that the two are switched together and never
  // answer from different objects.
  setSystem(replacement);
}

// The answer of Escape or the close box.
static MsgAnswer SafeAnswer(MsgButtons buttons) {
  // A box with only OK has nothing to refuse, so its answer is Ok; the others get No or Cancel, so
  // that no question is agreed to unseen.
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

MsgAnswer ShowMessage(MsgIcon icon, MsgButtons buttons, const QString& text, QWidget* parent) {
  // While the windows close on a quit signal nobody may be there to answer:
  // what a close path would have said reports something it did not store.
  if (QuittingOnSignal()) {
    // The text is handed on before returning, since no box will show it.
    ReportNotStoredOnQuit(text);
    return SafeAnswer(buttons);
  }
  return platform().messageBox(parent, QString::fromUtf8(app::kTitle), icon, buttons, text);
}

bool Platform::printPreview(QWidget* parent, QPrinter& printer,
                            const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("印刷プレビュー"));
  dialog.resize(900, 1000);
  // Runs each time the preview needs its pages, so `paint` has to give the same document again.
  // Capturing by reference holds because the dialog ends inside this function.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* target) { paint(target); });
  return dialog.exec() == QDialog::Accepted;
}
