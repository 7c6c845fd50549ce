#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrelle {

// Fields of the text matrix format written so that its reader gets back what was written.

// The most bytes AppendNumber writes.
inline constexpr std::size_t kMaxNumberText = 32;

// Writes value at out and returns the end: with digits 0 the shortest text that reads back as
// the same double, else that many significant digits (as printf's %g, 1 to 17); separator in
// place of the decimal point, and in double quotes when that puts a comma in it. Nothing for
// NaN or an infinite value, which the format cannot hold: an empty field.
char* AppendNumber(char* out, double value, int digits, char separator);

// Appends name, in double quotes when it holds a comma or white space (codes 9 to 13 and 32),
// which the reader would otherwise split at or drop. A name read from the format holds no quote
// character, so quoting it is enough.
void AppendName(std::string& out, std::string_view name);

// Appends an id as a field of a list file: in double quotes, each quote in it doubled, when it
// holds a comma, a quote character (" or ') or white space; else as it is. An id without a
// quote character comes out as AppendName writes it.
void AppendListField(std::string& out, std::string_view id);

}  // namespace orbitrelle
