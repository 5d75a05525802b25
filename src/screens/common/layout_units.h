#pragma once
// Positions and sizes of controls are given in layout units of 1/1440 inch,
// counted from the top left corner of a window's inner area.

#include <QtGlobal>

inline int LayoutToPixels(int units, int dpi) { return qRound(double(units) * dpi / 1440); }
