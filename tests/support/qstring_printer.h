#pragma once
// Readable texts in test failures: GoogleTest prints a QString as its text.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
