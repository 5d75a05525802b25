#pragma once
// Japanese text in tests' source, written as UTF-8.  Shared by the test
// files of a folder, which compile as one unit.

#include <QString>

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
