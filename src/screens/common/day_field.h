#pragma once
// A field for a day that has already come, such as the day a payment was
// received: it shows today until someone types another day, reads every form
// the month field reads with a day added, and refuses a day after today.
// Leaving the field writes the day as era text, or says what is wrong and
// keeps the text as typed.

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class QLineEdit;

class DayField : public QObject {
  Q_OBJECT
 public:
  // Watches `textBox`, which stays owned by its window; `name` is the
  // field's caption, for the messages.
  DayField(QLineEdit* textBox, const QString& name, QObject* parent);

  // The day the field holds; nothing when its text is no day or a day after
  // today (problem() says which).  Left untouched, the field follows the
  // calendar: a window open past midnight gives the new day.
  std::optional<QDate> day();

  // Why the text cannot be taken; empty when it can.
  QString problem() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<QDate> typedDay() const;
  void leave();

  QLineEdit* textBox_;
  QString name_;
  bool followsToday_ = true;
};
