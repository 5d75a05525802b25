#pragma once
// The progress dialog of work run by RunInBackground: its own caption, a
// label that says how far the work has come in step with the bar, and
// キャンセル.  Cancel, Esc and the close box ask the work to give up; the
// dialog stays until the work has ended (rolling back can take a moment).

#include <QDialog>

#include "core/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class WorkProgressDialog : public QDialog {
  Q_OBJECT
 public:
  WorkProgressDialog(QWidget* parent, const QString& caption, Progress& progress);

  // Brings the label and the bar up to date with the work, both from one
  // reading of its progress.
  void showProgress();

  QLabel* label() const { return label_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 public slots:
  void reject() override;  // Esc and キャンセル: ask the work to give up

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Progress& progress_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
