#pragma once

#include <string_view>

namespace orbitrelle {

// The viewer page's own style sheet and script (view/page/), built into the program so that the
// page carries them inline.
extern const std::string_view kViewerStyle;
extern const std::string_view kViewerScript;

}  // namespace orbitrelle
