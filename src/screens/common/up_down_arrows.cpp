/*
 * Splits its area between two arrow buttons and turns their clicks into one stepped signal, so a
 * listener needs a single slot for both directions.
 */
#include "screens/common/up_down_arrows.h"

#include <QToolButton>

namespace {

QToolButton* makeArrow(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  // Holding an arrow down repeats clicked, so the value goes on stepping.
  button->setAutoRepeat(true);
  // The text box keeps the focus, as with a spin box's arrows.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent), up_(makeArrow(Qt::UpArrow, this)), down_(makeArrow(Qt::DownArrow, this)) {
  connect(up_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void UpDownArrows::resizeEvent(QResizeEvent*) {
  // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11.
  const int upperHeight = height() / 2;
  up_->setGeometry(0, 0, width(), upperHeight);
  down_->setGeometry(0, upperHeight, width(), height() - upperHeight);
}
