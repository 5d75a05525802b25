/*
 * Shows the state of a Progress object shared with the running work and sends the user's wish to
 * cancel back through it. Nothing here runs a timer, so the dialog moves only when showProgress is
 * called again. The button and the close box both end in reject(), which records the request and
 * leaves the dialog open.
 */
#include "screens/common/work_progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCancelling = "キャンセルしています…";

}  // namespace

WorkProgressDialog::WorkProgressDialog(QWidget* parent, const QString& caption,
                                       Progress& progress)
    : QDialog(parent), progress_(progress) {
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  label_ = new QLabel(this);
  label_->setMinimumWidth(320);
  bar_ = new QProgressBar(this);
  bar_->setAccessibleName("進行状況");
  label_->setBuddy(bar_);
  cancelButton_ = new QPushButton("キャンセル", this);
  // With autoDefault on, Enter would press this button, which has the focus from the start.
  cancelButton_->setAutoDefault(false);
  connect(cancelButton_, &QPushButton::clicked, this, &WorkProgressDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  cancelButton_->setFocus();
  showProgress();
}

void WorkProgressDialog::showProgress() {
  const Progress::Snapshot now = progress_.snapshot();
  QString text = ProgressLabelText(now);
  // Once cancelling is asked for, this text replaces whatever the work reports.
  if (progress_.cancelRequested()) text = kCancelling;
  if (label_->text() != text) label_->setText(text);
  // A work of unknown length moves the bar to and fro.
  const int maximum = std::max(0, now.total);
  if (bar_->maximum() != maximum) bar_->setRange(0, maximum);
  // The count is held within the range, so 12 done of 10 shows as 10.
  if (maximum > 0) bar_->setValue(std::clamp(now.done, 0, maximum));
}

// QDialog::reject is deliberately not called, as it would hide the dialog while the work still
// runs. A second request returns at once.
void WorkProgressDialog::reject() {
  if (progress_.cancelRequested()) return;
  progress_.requestCancel();
  cancelButton_->setEnabled(false);
  showProgress();
}

void WorkProgressDialog::closeEvent(QCloseEvent* event) {
  // An accepted close event would close the window before the work has ended.
  event->ignore();
  reject();
}
