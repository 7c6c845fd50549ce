#include "platform/TStringList.h"

#include <algorithm>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace orbitrelle {

namespace {
constexpr std::string_view kLineBreak = "\r\n";

bool PointsInto(const TByteBuffer& buffer, std::string_view text) {
    const char* begin = buffer.Data();
    return begin != nullptr && text.data() >= begin && text.data() < begin + buffer.Size();
}
}  // namespace

std::string_view TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) throw EStringListError(index);
    const Span& span = FLines[static_cast<std::size_t>(index)];
    return {FBuffer.Data() + span.Offset, span.Length};
}

void TStringList::Put(int index, std::string_view line) {
    if (index < 0 || index >= Count()) throw EStringListError(index);
    std::string copy;
    if (PointsInto(FBuffer, line)) line = copy.assign(line);
    FLines[static_cast<std::size_t>(index)] = {FBuffer.Size(), line.size()};
    FBuffer.Append(line);
    FBufferIsText = false;
    Changed();
}

int TStringList::Add(std::string_view line) {
    std::string copy;
    if (PointsInto(FBuffer, line)) line = copy.assign(line);
    FLines.push_back({FBuffer.Size(), line.size()});
    FBuffer.Append(line);
    // Keeping the line break in the buffer lets a list that was only appended to be saved
    // with one write of the buffer.
    FBuffer.Append(kLineBreak);
    return Count() - 1;
}

void TStringList::AddStrings(const TStringList& lines) {
    if (!lines.FBufferIsText) {
        for (int i = 0; i < lines.Count(); ++i) Add(lines.Get(i));
        return;
    }
    // Its buffer is its lines with their breaks already: one copy, spans moved along.
    const std::uint64_t shift = FBuffer.Size();
    FBuffer.Append(lines.FBuffer.View());
    // Grown geometrically: a list built from many small lists is not copied at every one.
    const std::size_t needed = FLines.size() + lines.FLines.size();
    if (needed > FLines.capacity()) FLines.reserve(std::max(needed, 2 * FLines.capacity()));
    for (const Span& span : lines.FLines) FLines.push_back({span.Offset + shift, span.Length});
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EStringListError(index);
    FLines.erase(FLines.begin() + index);
    FBufferIsText = false;
    Changed();
}

void TStringList::Clear() {
    FBuffer.Clear();
    FLines.clear();
    FBufferIsText = true;
    Changed();
}

int TStringList::IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Get(i), text)) return i;
    return -1;
}

namespace {

// Where the first NUL byte stands in the bytes, or their size when there is none.
std::size_t FirstNul(const TByteBuffer& bytes) {
    if (bytes.Size() == 0) return 0;  // no bytes, perhaps no buffer: nothing to search
    const void* nul = std::memchr(bytes.Data(), '\0', bytes.Size());
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.Data())
               : bytes.Size();
}

// The 1-based line that the byte at offset stands on, the lines split as SetText splits them.
int LineAt(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t k = 0; k < offset; ++k) {
        if (text[k] == '\n' || (text[k] == '\r' && text[k + 1] != '\n')) ++line;
    }
    return line;
}

}  // namespace

void TStringList::SetText(std::string_view text) {
    TByteBuffer bytes;
    bytes.Append(text);
    bytes.SetSize(FirstNul(bytes));
    Adopt(std::move(bytes));
}

void TStringList::Adopt(TByteBuffer bytes) {
    FBuffer = std::move(bytes);
    FLines.clear();
    FBufferIsText = false;
    Changed();
    if (FBuffer.Size() == 0) return;  // no bytes, perhaps no buffer: nothing to search

    // memchr finds both break bytes fast; each search result is kept until passed, so a file of
    // lone CRs (or lone LFs) is still one pass.
    const char* const begin = FBuffer.Data();
    const std::size_t size = FBuffer.Size();
    auto next = [&](char c, std::size_t from) -> std::size_t {
        const void* hit = std::memchr(begin + from, c, size - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - begin) : size;
    };
    std::size_t nextLf = next('\n', 0);
    std::size_t nextCr = next('\r', 0);
    std::size_t start = 0;
    while (start < size) {
        if (nextLf < start) nextLf = next('\n', start);
        if (nextCr < start) nextCr = next('\r', start);
        const std::size_t end = nextLf < nextCr ? nextLf : nextCr;
        FLines.push_back({start, end - start});
        if (end == size) break;
        start = (end == nextCr && end + 1 < size && begin[end + 1] == '\n') ? end + 2 : end + 1;
    }
}

void TStringList::LoadFromFile(const std::string& fileName) {
    TByteBuffer bytes = ReadWholeFile(fileName);
    // Text has no NUL byte; ending the text there would drop the rest of the file unseen.
    if (const std::size_t nul = FirstNul(bytes); nul < bytes.Size()) {
        throw LineError("The line holds a NUL byte.", fileName,
                        static_cast<std::size_t>(LineAt(bytes.View(), nul)));
    }
    Adopt(std::move(bytes));
}

std::string TStringList::Text() const {
    if (FBufferIsText) return std::string(FBuffer.View());
    std::string text;
    std::size_t total = 0;
    for (const Span& span : FLines) total += span.Length + kLineBreak.size();
    text.reserve(total);
    for (const Span& span : FLines) {
        text.append(FBuffer.Data() + span.Offset, span.Length);
        text.append(kLineBreak);
    }
    return text;
}

void TStringList::SaveToFile(const std::string& fileName) const {
    TFileWriter writer(fileName);
    WriteTo(writer);
    writer.Commit();
}

void TStringList::WriteTo(TFileWriter& writer) const {
    if (FBufferIsText) {
        writer.Write(FBuffer.View());
    } else {
        for (const Span& span : FLines) {
            writer.Write({FBuffer.Data() + span.Offset, span.Length});
            writer.Write(kLineBreak);
        }
    }
}

}  // namespace orbitrelle
