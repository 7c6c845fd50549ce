#pragma once

#include <string_view>

#include "platform/TStringList.h"

namespace orbitrelle {

// Appends the ten lines of the HTML page that shows the graph file in the viewer applet; the
// graph id and the file name are written as UTF-8 XML text, as in the document. The file name is
// a URL to the applet: every byte but A-Z a-z 0-9 - . _ ~ is percent-encoded in upper-case hex
// ("my ratings.xml" as my%20ratings.xml).
void WriteViewerPage(TStringList& lines, std::string_view graphId, std::string_view graphFileName);

}  // namespace orbitrelle
