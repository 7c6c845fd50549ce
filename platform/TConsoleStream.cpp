/*
 * Passes stream output straight to the console: with no put area set, single characters arrive
 * through overflow and runs of text through xsputn.
 */
#include "platform/TConsoleStream.h"

#include <cstddef>
#include <string_view>

namespace orbitrelle {

TConsoleStream::TBuffer::int_type TConsoleStream::TBuffer::overflow(int_type c) {
    // Without a character there is nothing to write, and returning eof would signal failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    FConsole.Write(std::string_view(&byte, 1));
    return c;
}

std::streamsize TConsoleStream::TBuffer::xsputn(const char* text, std::streamsize count) {
    FConsole.Write(std::string_view(text, static_cast<std::size_t>(count)));
    return count;
}

}  // namespace orbitrelle
