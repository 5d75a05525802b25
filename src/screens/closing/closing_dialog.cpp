/*
 * Lets the user close billing months up to a chosen one, or reopen the latest closed month with a
 * reason. The constructor builds the controls first, since the later steps use them, then fills in
 * the month and reads the closed state. closedThrough_ holds the state last read and decides
 * whether reopening is offered; it is read again after a successful change and after an
 * InputError. changed_ turns true on the first success and becomes EditClosing's answer.
 */
#include "screens/closing/closing_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/billing_month.h"
#include "core/errors.h"
#include "db/database.h"
#include "ledger/closing/ledger_close.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/common/layout_units.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

bool EditClosing(QWidget* parent, const QDate& month) {
  ClosingDialog dialog(month, parent);
  // The result of exec() is not used: the close button ends the dialog with reject() even after
  // months were closed, so only changed_ tells what happened.
  dialog.exec();
  return dialog.changedClosing();
}

ClosingDialog::ClosingDialog(const QDate& month, QWidget* parent) : QDialog(parent) {
  setWindowTitle("締め");
  UseScreenFont(this);
  createControls();
  setTabOrderAndNames();
  monthField_->setText(EraMonthText(MonthStart(month)));
  // Runs before the dialog is visible, so a failed read shows its message box first.
  showClosedThrough();
  monthField_->setFocus();
}

void ClosingDialog::createControls() {
  auto makeButton = [&](const QString& caption) {
    auto* button = new QPushButton(caption, this);
    // Enter belongs to the fields: a month or a reason is never sent by it.
    button->setAutoDefault(false);
    return button;
  };
  closedThroughLabel_ = new QLabel(this);
  monthLabel_ = new QLabel("締める月(&M)", this);
  // Also sets monthField_, which the tab order and the constructor need; the layout takes the
  // holder, not the field.
  QWidget* month = monthBox();
  closeMonthsButton_ = makeButton("締める(&L)");
  reasonLabel_ = new QLabel("解除の理由(&R)", this);
  reasonField_ = new QLineEdit(this);
  reopenButton_ = makeButton("締め解除(&U)");
  doneButton_ = makeButton("閉じる(&C)");

  auto* fields = new QGridLayout;
  fields->addWidget(monthLabel_, 0, 0);
  fields->addWidget(month, 0, 1, Qt::AlignLeft);
  fields->addWidget(closeMonthsButton_, 0, 2);
  fields->addWidget(reasonLabel_, 1, 0);
  fields->addWidget(reasonField_, 1, 1);
  fields->addWidget(reopenButton_, 1, 2);
  fields->setColumnStretch(1, 1);

  auto* note = new QLabel(
      "締めた月とそれより前の月の請求額・入金額は変更できなくなります。\n"
      "締めを解除できるのは最後に締めた月だけです。",
      this);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  buttonRow->addWidget(doneButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(closedThroughLabel_);
  layout->addLayout(fields);
  layout->addWidget(note);
  layout->addLayout(buttonRow);
  // 7200 units are 5 inches, so 480 pixels at 96 dpi. The height comes from the layout, which must
  // be filled by now.
  resize(LayoutToPixels(7200, logicalDpiX()), sizeHint().height());

  connect(closeMonthsButton_, &QPushButton::clicked, this, [this] { CloseFieldMonth(); });
  connect(reopenButton_, &QPushButton::clicked, this, [this] { ReopenLatest(); });
  connect(doneButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// The month box with its arrows over its right end, as on the lists.
QWidget* ClosingDialog::monthBox() {
  auto* box = new QWidget(this);
  // At 96 dpi the box is 101 by 21 pixels, and the arrows take the last 16, starting at x = 85.
  box->setFixedSize(LayoutToPixels(1515, logicalDpiX()), LayoutToPixels(315, logicalDpiY()));
  monthField_ = new QLineEdit(box);
  monthField_->setGeometry(0, 0, box->width(), box->height());
  auto* arrows = new UpDownArrows(box);
  const int arrowsWidth = LayoutToPixels(240, logicalDpiX());
  arrows->setGeometry(box->width() - arrowsWidth, 0, arrowsWidth, box->height());
  // Field and arrows are overlapping siblings, so the stacking order decides which one is drawn on
  // top and gets the clicks.
  arrows->raise();
  new MonthField(monthField_, arrows, MonthField::EnterKey::ConvertsOrWarns, this);
  return box;
}

void ClosingDialog::setTabOrderAndNames() {
  monthLabel_->setBuddy(monthField_);
  reasonLabel_->setBuddy(reasonField_);
  // The box sits in a holder with its arrows, where a reader does not look
  // for the label.
  monthField_->setAccessibleName("締める月");
  reasonField_->setAccessibleName("解除の理由");
  closedThroughLabel_->setObjectName("closedThrough");
  monthField_->setObjectName("monthField");
  closeMonthsButton_->setObjectName("closeMonthsButton");
  reasonField_->setObjectName("reasonField");
  reopenButton_->setObjectName("reopenButton");
  doneButton_->setObjectName("doneButton");
  const QList<QWidget*> order = {monthField_, closeMonthsButton_, reasonField_, reopenButton_,
                                 doneButton_};
  // Links neighbours in pairs: five widgets give four calls.
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

// A state that cannot be read offers no month to reopen.
void ClosingDialog::showClosedThrough() {
  const QString unread = "締めの状態を読み込めませんでした。";
  // An empty closedThrough_ can mean that no month is closed or that the read failed; this flag
  // keeps the two apart for the label.
  bool read = true;
  try {
    // The connection lives only for this statement.
    closedThrough_ = ClosedThrough(*OpenWorkDatabase());
  } catch (const LedgerError& error) {
    // Drops the month from an earlier read, so that a stale one cannot be reopened.
    closedThrough_.reset();
    read = false;
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, unread + "\r\n" + FailureReason(error), this);
  }
  if (!read)
    closedThroughLabel_->setText(unread);
  else if (closedThrough_)
    closedThroughLabel_->setText(EraMonthText(*closedThrough_) + "まで締め済みです。");
  else
    closedThroughLabel_->setText("締め済みの月はありません。");
  // Both captions keep the access key U.
  reopenButton_->setText(closedThrough_ ? EraMonthText(*closedThrough_) + "の締めを解除(&U)"
                                        : QString("締め解除(&U)"));
  reopenButton_->setEnabled(closedThrough_.has_value());
  reasonField_->setEnabled(closedThrough_.has_value());
}

bool ClosingDialog::CloseFieldMonth() {
  const std::optional<QDate> typed = ParseDateText(monthField_->text());
  if (!typed) {
    WarnNotAMonth(this);
    monthField_->setFocus();
    return false;
  }
  const QDate month = MonthStart(*typed);
  // Shows the month as it was understood before the question names it.
  monthField_->setText(EraMonthText(month));
  const QString question = EraMonthText(month) +
                           "まで締めます。\r\n締めた月の請求額・入金額は変更できなくなります。"
                           "よろしいですか？";
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes)
    return false;
  QString done;
  try {
    // Declared inside the try block, so the busy cursor is gone before a catch block shows its
    // message.
    BusyCursor busy;
    done = CloseMonths(*OpenWorkDatabase(), month);
  } catch (const InputError& error) {
    // Closed already, perhaps on another desk meanwhile.
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, error.message(), this);
    // The refusal suggests that the state on screen is out of date, so it is read again.
    showClosedThrough();
    return false;
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, "締められませんでした。\r\n" + FailureReason(error),
                this);
    return false;
  }
  changed_ = true;
  // Refreshed before the message, so the label behind it already shows the new state.
  showClosedThrough();
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, done, this);
  return true;
}

bool ClosingDialog::ReopenLatest() {
  // The button is disabled in this state; this covers direct calls, which return without a
  // message.
  if (!closedThrough_) return false;
  // A reason made only of spaces counts as empty.
  const QString reason = reasonField_->text().trimmed();
  if (reason.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, "締めを解除する理由を入力してください。", this);
    reasonField_->setFocus();
    return false;
  }
  const QString question = EraMonthText(*closedThrough_) + "の締めを解除します。よろしいですか？";
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes)
    return false;
  QString done;
  try {
    BusyCursor busy;
    // Passes the month the question named, not a freshly read one, so the user's yes is never
    // applied to a different month.
    done = ReopenMonth(*OpenWorkDatabase(), *closedThrough_, reason);
  } catch (const InputError& error) {
    // Another desk closed or reopened a month meanwhile.
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, error.message(), this);
    showClosedThrough();
    return false;
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "締めを解除できませんでした。\r\n" + FailureReason(error), this);
    return false;
  }
  changed_ = true;
  // Cleared only on success; after a refusal or failure the typed reason stays for another try.
  reasonField_->clear();
  showClosedThrough();
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, done, this);
  return true;
}
