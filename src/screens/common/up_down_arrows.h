#pragma once
// A pair of small arrow buttons, one above the other, that sit over the right
// end of a text box and step its value up or down.

#include <QWidget>

class QToolButton;

class UpDownArrows : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownArrows(QWidget* parent = nullptr);

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  // +1 for the up arrow, -1 for the down arrow.
  void stepped(int direction);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};
