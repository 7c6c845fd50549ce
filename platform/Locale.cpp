#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>

namespace orbitrelle {

char LocaleDecimalSeparator() {
    // A locale object of its own, so the process stays in the C locale.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    const char separator =
        (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
    freelocale(locale);
    return separator;
}

char DecimalSeparator() {
    static const char separator = LocaleDecimalSeparator();
    return separator;
}

}  // namespace orbitrelle
