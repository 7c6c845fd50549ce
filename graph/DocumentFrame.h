#pragma once

#include <string_view>

#include "platform/TLineSink.h"

namespace orbitrelle {

// Appends the document's seven head lines; the graph id is written as XML text (see
// AppendMarkupEscaped with kGraphXmlEscaping).
void WriteDocumentHead(TLineSink& document, std::string_view graphId);

// Appends the two closing lines.
void WriteDocumentTail(TLineSink& document);

}  // namespace orbitrelle
