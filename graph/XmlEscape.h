#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// Appends text with & < > " written as &amp; &lt; &gt; &quot;; other bytes as they are.
void AppendXmlEscaped(std::string& out, std::string_view text);

}  // namespace orbitrelle
