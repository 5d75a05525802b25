#pragma once
// A list grid's redrawing switched off for as long as the object lives.

#include "grid/list_grid.h"

class RedrawOff {
 public:
  explicit RedrawOff(ListGrid& grid) : grid_(grid) { grid_.setRedraw(false); }
  ~RedrawOff() { grid_.setRedraw(true); }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  ListGrid& grid_;
};
