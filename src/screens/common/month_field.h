#pragma once
// The billing month field of the list screens: a text box with up-down arrows
// over its right end.  Leaving the box writes the month as era text, the
// arrows step it by a calendar month; none of this reloads a list.  On the
// import screen Enter also writes the era text, or warns when the text is
// not a date.

#include <QObject>

class QLineEdit;
class UpDownArrows;

class QWidget;

class QFocusEvent;

// Whether a focus change leaves a field as typing goes: switching to another
// window or opening a menu does not, nor does a message box that the
// field's own Enter opened.
bool LeavesField(const QFocusEvent& event);

// The warning for a month text that is no date.
void WarnNotAMonth(QWidget* window);

class MonthField : public QObject {
  Q_OBJECT
 public:
  enum class EnterKey { Ignored, ConvertsOrWarns };

  // Watches `textBox` and `arrows`, which stay owned by their window.
  MonthField(QLineEdit* textBox, UpDownArrows* arrows, EnterKey enterKey, QObject* parent);

  // An end of a period, where empty means open: leaving the box keeps an
  // empty text empty and a text that is no date as typed, for the screen to
  // warn about when it reads the period.
  void setOpenEnded(bool openEnded) { openEnded_ = openEnded; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void step(int direction);
  void leave();
  void onEnter();

  QLineEdit* textBox_;
  EnterKey enterKey_;
  bool openEnded_ = false;
};
