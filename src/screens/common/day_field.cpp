/*
 * Keeps a text box to a day no later than today. Until the first edit, day() renews the text from
 * the calendar; after that, typedDay() and problem() apply the same two checks to whatever is
 * typed.
 */
#include "screens/common/day_field.h"

#include <QFocusEvent>
#include <QLineEdit>

#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/common/month_field.h"

DayField::DayField(QLineEdit* textBox, const QString& name, QObject* parent)
    : QObject(parent), textBox_(textBox), name_(name) {
  textBox_->setText(EraDateText(QDate::currentDate()));
  textBox_->installEventFilter(this);
  // textEdited fires for the user's edits but not for setText(), so the field's own rewriting does
  // not stop it following today. Nothing sets the flag back.
  connect(textBox_, &QLineEdit::textEdited, this, [this] { followsToday_ = false; });
}

std::optional<QDate> DayField::typedDay() const {
  const std::optional<QDate> date = ParseDayText(textBox_->text());
  // Today itself is accepted; tomorrow is not.
  if (!date || *date > QDate::currentDate()) return std::nullopt;
  return date;
}

QString DayField::problem() const {
  const std::optional<QDate> date = ParseDayText(textBox_->text());
  if (!date)
    return name_ + "を日付で入力してください（例: " + EraDateText(QDate::currentDate()) + "、" +
           QDate::currentDate().toString("M/d") + "）。";
  if (*date > QDate::currentDate())
    return name_ + "に今日より後の日は入力できません（" + EraDateText(*date) + "）。";
  return {};
}

std::optional<QDate> DayField::day() {
  if (followsToday_) {
    textBox_->setText(EraDateText(QDate::currentDate()));
    return QDate::currentDate();
  }
  return typedDay();
}

bool DayField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == textBox_ && event->type() == QEvent::FocusOut &&
      LeavesField(*static_cast<QFocusEvent*>(event)))
    leave();
  // The event always goes on to the text box, which needs it for its own focus handling.
  return false;
}

void DayField::leave() {
  if (followsToday_) return;
  if (const std::optional<QDate> date = typedDay()) {
    textBox_->setText(EraDateText(*date));
    return;
  }
  ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem(), textBox_->window());
}
