#pragma once
// Failure output shows texts, not their bytes (found by argument-dependent
// lookup).

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
