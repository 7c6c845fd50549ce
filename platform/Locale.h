#pragma once

namespace orbitrelle {

// The decimal separator of the user's locale (LC_ALL, then LC_NUMERIC, then LANG, as the C
// library resolves them), read on the first call and kept; "." where the locale names none or a
// separator of more than one byte. The process's own C locale is not changed, so printf-style
// output keeps the point.
char DecimalSeparator();

// The same, read from the environment now rather than kept.
char LocaleDecimalSeparator();

}  // namespace orbitrelle
