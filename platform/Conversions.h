#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbitrelle {

// The number syntax of every number read from text: optional spaces, an optional sign, digits,
// optionally the decimal separator and digits, optionally E or e with an optional sign and
// digits, optional spaces, nothing else. At least one digit or the separator must come before
// the exponent; the separator alone reads 0 and an exponent letter without digits is exponent 0.
// Correctly rounded. A number beyond the range of a double does not convert; one below the
// smallest subnormal reads as zero.
bool TryStrToFloat(std::string_view text, char separator, double& value) noexcept;

// TryStrToFloat with the locale's separator (Locale.h); raises EConvertError naming the text.
double StrToFloat(std::string_view text);

// A 32-bit signed integer: leading spaces, an optional sign, then decimal digits or hexadecimal
// digits after "$", "0x" or "0X"; nothing may follow; a value outside the 32-bit range does not
// convert.
bool TryStrToInt(std::string_view text, int& value) noexcept;

// TryStrToInt or EConvertError naming the text.
int StrToInt(std::string_view text);

// A whole number from 0 to 2147483647 written in decimal digits and nothing else: no sign, no
// space, no "0x". The programs' own options take this syntax, narrower than the one the
// matrices' arguments have always had.
bool TryDecimalToInt(std::string_view text, int& value) noexcept;

// A size as messages give it, to a tenth: "19.8 MB" under a gigabyte, "12.3 GB" from one on
// (decimal units).
std::string ByteSizeText(std::uint64_t bytes);

// Appends value in fixed-point notation with exactly two decimals and the given separator,
// rounded half away from zero from the shortest decimal text that reads back as the same
// double: 0.9 gives 0.90, 0.125 gives 0.13, 2.675 gives 2.68, -1 gives -1.00.
void AppendFixed2(std::string& out, double value, char separator);

}  // namespace orbitrelle
