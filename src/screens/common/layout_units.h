#pragma once
// Positions and sizes of controls are given in layout units of 1/1440 inch,
// counted from the top left corner of a window's inner area.

#include <QFont>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QtGlobal>

// The list windows' common measures: the inner area they open with, the
// margin around their controls and the width of their job buttons.
inline constexpr int kListWindowWidth = 12705;
inline constexpr int kListWindowHeight = 8475;
inline constexpr int kWindowMargin = 60;
inline constexpr int kJobButtonWidth = 1335;

inline int LayoutToPixels(int units, int dpi) { return qRound(double(units) * dpi / 1440); }

// The windows' 9-point font, which their layouts are drawn for.
inline void UseScreenFont(QWidget* window) {
  QFont font = window->font();
  font.setPointSize(9);
  window->setFont(font);
}

// Puts the widget at (left, top) in its parent with the given size, all in
// layout units.
inline void PlaceInUnits(QWidget* widget, int left, int top, int width, int height) {
  const int dpiX = widget->logicalDpiX();
  const int dpiY = widget->logicalDpiY();
  widget->setGeometry(LayoutToPixels(left, dpiX), LayoutToPixels(top, dpiY),
                      LayoutToPixels(width, dpiX), LayoutToPixels(height, dpiY));
}

// Gives the window an inner area of the given size in layout units, centred
// on the screen's available area.
inline void CenterInnerArea(QWidget* window, int widthUnits, int heightUnits) {
  QRect area(0, 0, LayoutToPixels(widthUnits, window->logicalDpiX()),
             LayoutToPixels(heightUnits, window->logicalDpiY()));
  if (QScreen* screen = window->screen()) area.moveCenter(screen->availableGeometry().center());
  window->setGeometry(area);
}

// Sizes a grid placed at (leftUnits, topUnits) to an inner area of `area`
// pixels, keeping margins as wide as its left one on the right and at the
// bottom.  A side without room for a positive size stays as it was.
inline void FitGridToArea(QWidget* grid, const QSize& area, int leftUnits, int topUnits) {
  const int dpiX = grid->logicalDpiX();
  const int dpiY = grid->logicalDpiY();
  const int width = area.width() - 2 * LayoutToPixels(leftUnits, dpiX);
  const int height = area.height() - LayoutToPixels(topUnits, dpiY) - LayoutToPixels(leftUnits, dpiY);
  if (width > 0) grid->resize(width, grid->height());
  if (height > 0) grid->resize(grid->width(), height);
}

// Lines up buttons along the right edge of an inner area `areaWidth` pixels
// wide: the first at the right, each `marginUnits` from the next and the
// first as far from the edge.
inline void AlignButtonsRight(const QList<QWidget*>& rightToLeft, int areaWidth, int marginUnits) {
  int right = areaWidth;
  for (QWidget* button : rightToLeft) {
    right -= LayoutToPixels(marginUnits, button->logicalDpiX());
    button->move(right - button->width(), button->y());
    right -= button->width();
  }
}
