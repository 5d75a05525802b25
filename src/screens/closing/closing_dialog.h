#pragma once
// 締め: closes billing months and reopens the latest closed one.  It shows
// how far the months are closed, takes a month to close (every earlier one
// closes with it) and, to reopen, a reason, which the change history keeps.
// The rules are the books' (ledger/closing/ledger_close.h).

#include <QDate>
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class ClosingDialog : public QDialog {
  Q_OBJECT
 public:
  // `month`: the month the month field offers to close.
  explicit ClosingDialog(const QDate& month, QWidget* parent = nullptr);

  QLabel* closedThroughLabel() const { return closedThroughLabel_; }
  QLineEdit* monthField() const { return monthField_; }
  QPushButton* closeMonthsButton() const { return closeMonthsButton_; }
  QLineEdit* reasonField() const { return reasonField_; }
  QPushButton* reopenButton() const { return reopenButton_; }
  QPushButton* doneButton() const { return doneButton_; }

  // 締める: closes the month of the month field after asking; true when closed.
  bool CloseFieldMonth();
  // 締め解除: reopens the latest closed month for the reason typed; true
  // when reopened.
  bool ReopenLatest();
  // A month was closed or reopened while the dialog was open.
  bool changedClosing() const { return changed_; }

 private:
  void createControls();
  QWidget* monthBox();
  void setTabOrderAndNames();
  // Reads how far the months are closed and shows it.
  void showClosedThrough();

  QLabel* closedThroughLabel_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QLineEdit* monthField_ = nullptr;
  QPushButton* closeMonthsButton_ = nullptr;
  QLabel* reasonLabel_ = nullptr;
  QLineEdit* reasonField_ = nullptr;
  QPushButton* reopenButton_ = nullptr;
  QPushButton* doneButton_ = nullptr;

  std::optional<QDate> closedThrough_;
  bool changed_ = false;
};

// Shows the dialog modally over `parent`; true when a month was closed or
// reopened meanwhile.
bool EditClosing(QWidget* parent, const QDate& month);
