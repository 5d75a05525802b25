/*
 * Keeps the month text of a watched text box tidy and steps it. Focus leaving the box leads to
 * leave(), Enter to onEnter() when the screen asked for that, and an arrow's stepped signal to
 * step(). Each hands the box's text to a function that may give back a new text, so the box itself
 * is the only holder of the month.
 */
#include "screens/common/month_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/common/up_down_arrows.h"

MonthField::MonthField(QLineEdit* textBox, UpDownArrows* arrows, EnterKey enterKey,
                       QObject* parent)
    : QObject(parent), textBox_(textBox), enterKey_(enterKey) {
  textBox_->installEventFilter(this);
  // The arrows show no text; a screen reader says what they do.
  arrows->upButton()->setAccessibleName("翌月");
  arrows->downButton()->setAccessibleName("前月");
  // Qt calls slots in the order they were connected, so a screen that connects to stepped after
  // creating this object reads the text already stepped.
  connect(arrows, &UpDownArrows::stepped, this, &MonthField::step);
}

// The filter runs before the text box handles the event itself, so the text is already tidied by
// the time the box emits editingFinished.
bool MonthField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != textBox_) return false;
  if (event->type() == QEvent::FocusOut) {
    if (LeavesField(*static_cast<QFocusEvent*>(event))) leave();
  } else if (event->type() == QEvent::KeyPress && enterKey_ == EnterKey::ConvertsOrWarns) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) onEnter();
  }
  // Every key reaches the text box as usual.
  return false;
}

void MonthField::leave() {
  const QString text = textBox_->text();
  if (openEnded_) {
    if (const std::optional<QString> eraText = MonthFieldEnter(text)) textBox_->setText(*eraText);
    return;
  }
  textBox_->setText(MonthFieldFocusOut(text));
}

void MonthField::onEnter() {
  // An empty text means an open end here, so Enter does not warn about it.
  if (openEnded_ && textBox_->text().trimmed().isEmpty()) return;
  if (const std::optional<QString> eraText = MonthFieldEnter(textBox_->text())) {
    textBox_->setText(*eraText);
    return;
  }
  WarnNotAMonth(textBox_->window());
}

bool LeavesField(const QFocusEvent& event) {
  return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

void WarnNotAMonth(QWidget* window) {
  ShowMessage(MsgIcon::Warning, MsgButtons::Ok, "年月を正しく入力してください", window);
}

void MonthField::step(int direction) {
  // A text that cannot be stepped stays as typed, without a warning.
  if (const std::optional<QString> stepped = MonthFieldStep(textBox_->text(), direction))
    textBox_->setText(*stepped);
}
