#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/Files.h"
#include "view/reading/ViewGraph.h"

namespace orbitrelle {

// Reads a graph document in the form the main program writes it: its frame of seven head lines
// and two tail lines, then one node element a line, then one edge element a line, with CR LF or
// LF. The node lines are read in order; the edge lines are split into pieces of about
// pieceBytes at line breaks, parsed on every processor side by side and merged in order, so the
// document is read at the speed of the disk. Gives the graph that ReadGraphXml gives of the same
// document, every edge kept (LeftOutEdges 0); or nothing when some line is not of that form or
// would read otherwise as XML (markup or control characters in a value, bytes that are not
// UTF-8, a name given twice, an end that names no node, a node after the edges), for ReadGraphXml
// to read it and give the error with its line. Memory: the graph, about 20 bytes an edge, and a
// few pieces per processor. Raises std::bad_alloc when memory runs out and what the file's
// reading raises.
std::optional<ViewGraph> ReadGraphLines(const TRandomAccessFile& file,
                                        std::size_t pieceBytes = std::size_t{4} << 20);

// The same, of a document in memory (the text outlives the call; the graph holds no view of it).
std::optional<ViewGraph> ReadGraphLines(std::string_view text,
                                        std::size_t pieceBytes = std::size_t{4} << 20);

// The bytes that ReadGraphLines has searched for line breaks in this process, all calls
// together. Each byte is searched about once (a few times where pieces begin inside a long
// line), so that a document costs time in proportion to its size. For tests.
std::uint64_t GraphLineBytesSearched() noexcept;

}  // namespace orbitrelle
