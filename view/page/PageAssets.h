#pragma once

#include <string_view>

namespace orbitrelle {

// The viewer page's own parts (view/page/), built into the program so that the page carries
// them inline: the style sheet, the markup of the body, the bundled script, and the SHA-256 of
// the style sheet and of the script in base64, for the page's content security policy.
extern const std::string_view kViewerStyle;
extern const std::string_view kViewerBody;
extern const std::string_view kViewerScript;
extern const std::string_view kViewerStyleHash;
extern const std::string_view kViewerScriptHash;

}  // namespace orbitrelle
