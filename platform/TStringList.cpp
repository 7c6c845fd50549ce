#include "platform/TStringList.h"

#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace orbitrelle {

namespace {
constexpr std::string_view kLineBreak = "\r\n";

bool PointsInto(const std::string& buffer, std::string_view text) {
    const char* begin = buffer.data();
    return text.data() >= begin && text.data() < begin + buffer.size();
}
}  // namespace

std::string_view TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) throw EStringListError(index);
    const Span& span = FLines[static_cast<std::size_t>(index)];
    return {FBuffer.data() + span.Offset, span.Length};
}

void TStringList::Put(int index, std::string_view line) {
    if (index < 0 || index >= Count()) throw EStringListError(index);
    std::string copy;
    if (PointsInto(FBuffer, line)) line = copy.assign(line);
    FLines[static_cast<std::size_t>(index)] = {FBuffer.size(), line.size()};
    FBuffer.append(line);
    FBufferIsText = false;
    Changed();
}

int TStringList::Add(std::string_view line) {
    std::string copy;
    if (PointsInto(FBuffer, line)) line = copy.assign(line);
    FLines.push_back({FBuffer.size(), line.size()});
    FBuffer.append(line);
    // Keeping the line break in the buffer lets a list that was only appended to be saved
    // with one write of the buffer.
    FBuffer.append(kLineBreak);
    return Count() - 1;
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EStringListError(index);
    FLines.erase(FLines.begin() + index);
    FBufferIsText = false;
    Changed();
}

void TStringList::Clear() {
    FBuffer.clear();
    FLines.clear();
    FBufferIsText = true;
    Changed();
}

int TStringList::IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Get(i), text)) return i;
    return -1;
}

void TStringList::SetText(std::string text) {
    FBuffer = std::move(text);
    FLines.clear();
    const std::size_t nul = FBuffer.find('\0');
    if (nul != std::string::npos) FBuffer.resize(nul);

    // memchr finds both break bytes fast; each search result is kept until passed, so a file of
    // lone CRs (or lone LFs) is still one pass.
    const char* const begin = FBuffer.data();
    const std::size_t size = FBuffer.size();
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
    FBufferIsText = false;
    Changed();
}

void TStringList::LoadFromFile(const std::string& fileName) { SetText(ReadWholeFile(fileName)); }

std::string TStringList::Text() const {
    if (FBufferIsText) return FBuffer;
    std::string text;
    std::size_t total = 0;
    for (const Span& span : FLines) total += span.Length + kLineBreak.size();
    text.reserve(total);
    for (const Span& span : FLines) {
        text.append(FBuffer, span.Offset, span.Length);
        text.append(kLineBreak);
    }
    return text;
}

void TStringList::SaveToFile(const std::string& fileName) const {
    TFileWriter writer(fileName);
    if (FBufferIsText) {
        writer.Write(FBuffer);
    } else {
        for (const Span& span : FLines) {
            writer.Write({FBuffer.data() + span.Offset, span.Length});
            writer.Write(kLineBreak);
        }
    }
    writer.Commit();
}

}  // namespace orbitrelle
