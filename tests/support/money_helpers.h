#pragma once
// Money in tests: failure messages show the amount as text (found by
// argument-dependent lookup), and amounts are written in whole yen.  Shared
// by the test files of a folder, which compile as one unit.

#include <cstdint>
#include <ostream>

#include "core/money.h"

inline void PrintTo(const Money& m, std::ostream* out) { *out << m.toPlainText().toStdString(); }

inline Money yen(std::int64_t whole) { return Money::fromYen(whole); }
