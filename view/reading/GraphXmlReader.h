#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// The document's bytes: a source calls its argument with each piece of the document in order,
// and may be called more than once, each time from the start.
using DocumentSource = std::function<void(const std::function<void(std::string_view)>& piece)>;

inline constexpr std::size_t kEverySimilarityEdge = std::numeric_limits<std::size_t>::max();

// Reads the first graph of a GraphXML document as a stream, so that memory follows the graph and
// not the text: its id, every node element (name, label, line and fill colour, fill image) and
// every edge element (ends, label, line width, style and colour), in document order. The DOCTYPE
// is skipped, never loaded; the xlink: prefix needs no declaration; CR LF reads as LF. Text that
// is not UTF-8 is read as Windows-1252 (the source is then played a second time). Of the edges
// among users and among items, at most maxSimilarityEdges are kept, those of the largest
// similarity (the label read as a number; the earlier of equal ones), and LeftOutEdges counts
// the others; every other edge is kept. Raises Exception, the line in its context and no file
// (the caller knows it), for malformed XML, a node without a name or with a name already taken,
// and an edge whose end names no node; with line 0 when there is no graph element;
// std::bad_alloc when memory runs out; and what the source raises.
ViewGraph ReadGraphXml(const DocumentSource& source,
                       std::size_t maxSimilarityEdges = kEverySimilarityEdge);

// The same, of the file at path: a document in the main program's own form is read on every
// processor (view/reading/GraphLineReader.h), any other through the streaming reader; a pipe is
// read once (platform/Files.h: TRandomAccessFile). Raises also what reading the file raises.
ViewGraph ReadGraphXmlFile(const std::string& path,
                           std::size_t maxSimilarityEdges = kEverySimilarityEdge);

// The same, of a document in memory, through the streaming reader only.
ViewGraph ReadGraphXml(std::string_view text,
                       std::size_t maxSimilarityEdges = kEverySimilarityEdge);

// As ReadGraphXmlFile, of a document in memory: the main program's own form on every processor,
// any other through the streaming reader.
ViewGraph ReadGraphXmlText(std::string_view text,
                           std::size_t maxSimilarityEdges = kEverySimilarityEdge);

}  // namespace orbitrelle
