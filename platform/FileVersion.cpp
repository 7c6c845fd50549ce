#include "platform/FileVersion.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace orbitrelle {
namespace {

// A version text longer than this is cut: the reader must not be made to pull a large part of
// a hostile file into memory.
constexpr std::uint64_t kMaxVersionLength = 4096;
// Section headers are read in pieces of about this size, so a long table costs few reads and
// a hostile header size cannot make one piece large.
constexpr std::uint64_t kHeaderReadSize = 64 * 1024;

// Where a field lies in a header and how wide it is.
struct TField {
    std::size_t Offset;
    std::size_t Width;
};

#define ORBITRELLE_FIELD(type, member) \
    TField { offsetof(type, member), sizeof(type::member) }

// The positions of the fields the reader needs, for one ELF class. Taken from the system's own
// structure declarations; the bytes are decoded by hand because the file's byte order need not
// be ours.
struct TLayout {
    std::size_t FileHeaderSize;
    TField SectionTableOffset, SectionHeaderSize, SectionCount, NameSectionIndex;
    std::size_t SectionHeaderMinSize;
    TField Name, Type, Offset, Size, Link;
};

template <typename Ehdr, typename Shdr>
constexpr TLayout MakeLayout() {
    return TLayout{sizeof(Ehdr),
                   ORBITRELLE_FIELD(Ehdr, e_shoff),
                   ORBITRELLE_FIELD(Ehdr, e_shentsize),
                   ORBITRELLE_FIELD(Ehdr, e_shnum),
                   ORBITRELLE_FIELD(Ehdr, e_shstrndx),
                   sizeof(Shdr),
                   ORBITRELLE_FIELD(Shdr, sh_name),
                   ORBITRELLE_FIELD(Shdr, sh_type),
                   ORBITRELLE_FIELD(Shdr, sh_offset),
                   ORBITRELLE_FIELD(Shdr, sh_size),
                   ORBITRELLE_FIELD(Shdr, sh_link)};
}

#undef ORBITRELLE_FIELD

constexpr TLayout kLayout32 = MakeLayout<Elf32_Ehdr, Elf32_Shdr>();
constexpr TLayout kLayout64 = MakeLayout<Elf64_Ehdr, Elf64_Shdr>();

// A regular file opened for reading; every read is checked against the file's size.
class TInputFile {
  public:
    explicit TInputFile(const std::string& fileName) {
        // O_NONBLOCK so that naming a FIFO cannot hang the caller; it is refused below anyway.
        FFd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status;
        if (FFd >= 0 && ::fstat(FFd, &status) == 0 && S_ISREG(status.st_mode)) {
            FSize = static_cast<std::uint64_t>(status.st_size);
        }
    }
    ~TInputFile() {
        if (FFd >= 0) ::close(FFd);
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    std::uint64_t Size() const noexcept { return FSize; }

    // True when the range lies wholly inside the file.
    bool Holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= FSize && length <= FSize - offset;
    }

    // Reads exactly length bytes at offset; false when they are not all there.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
        if (!Holds(offset, length)) return false;
        auto* out = static_cast<unsigned char*>(buffer);
        while (length > 0) {
            ssize_t got = ::pread(FFd, out, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // an error, or the file shrank meanwhile
            out += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int FFd = -1;
    std::uint64_t FSize = 0;  // stays 0 for anything that is not a regular file
};

// Decodes the unsigned field in bytes (which must hold it) in the given byte order.
std::uint64_t Decode(const unsigned char* bytes, TField field, bool bigEndian) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < field.Width; ++k) {
        std::size_t at = bigEndian ? k : field.Width - 1 - k;
        value = (value << 8) | bytes[field.Offset + at];
    }
    return value;
}

struct TSectionHeader {
    std::uint64_t Name, Type, Offset, Size, Link;
};

class TElfReader {
  public:
    explicit TElfReader(const std::string& fileName) : FFile(fileName) {}

    std::string ReadSectionText(std::string_view sectionName) {
        if (!ReadFileHeader()) return {};
        TSectionHeader names;
        if (!ReadSectionHeaderAt(FSectionTableOffset + FNameSectionIndex * FSectionHeaderSize,
                                 names) ||
            !LiesInFile(names)) {
            return {};
        }
        std::uint64_t headersPerRead =
            std::max<std::uint64_t>(1, kHeaderReadSize / FSectionHeaderSize);
        std::vector<unsigned char> chunk;
        for (std::uint64_t first = 0; first < FSectionCount; first += headersPerRead) {
            std::uint64_t count = std::min(headersPerRead, FSectionCount - first);
            chunk.resize(static_cast<std::size_t>(count * FSectionHeaderSize));
            if (!FFile.ReadAt(FSectionTableOffset + first * FSectionHeaderSize, chunk.data(),
                              chunk.size())) {
                return {};
            }
            for (std::uint64_t k = 0; k < count; ++k) {
                TSectionHeader section = DecodeSectionHeader(&chunk[k * FSectionHeaderSize]);
                if (HasName(names, section.Name, sectionName)) return ReadText(section);
            }
        }
        return {};
    }

  private:
    bool ReadFileHeader() {
        unsigned char ident[EI_NIDENT];
        if (!FFile.ReadAt(0, ident, sizeof ident)) return false;
        if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return false;
        switch (ident[EI_CLASS]) {
            case ELFCLASS32:
                FLayout = &kLayout32;
                break;
            case ELFCLASS64:
                FLayout = &kLayout64;
                break;
            default:
                return false;
        }
        switch (ident[EI_DATA]) {
            case ELFDATA2LSB:
                FBigEndian = false;
                break;
            case ELFDATA2MSB:
                FBigEndian = true;
                break;
            default:
                return false;
        }
        unsigned char header[sizeof(Elf64_Ehdr)];
        if (!FFile.ReadAt(0, header, FLayout->FileHeaderSize)) return false;
        FSectionTableOffset = Decode(header, FLayout->SectionTableOffset, FBigEndian);
        FSectionHeaderSize = Decode(header, FLayout->SectionHeaderSize, FBigEndian);
        FSectionCount = Decode(header, FLayout->SectionCount, FBigEndian);
        FNameSectionIndex = Decode(header, FLayout->NameSectionIndex, FBigEndian);
        if (FSectionTableOffset == 0 || FSectionHeaderSize < FLayout->SectionHeaderMinSize) {
            return false;
        }
        // A file with more sections than the header's fields can count keeps the true count
        // and the true index of the name section in the first section header.
        if (FSectionCount == 0 || FNameSectionIndex == SHN_XINDEX) {
            TSectionHeader first;
            if (!ReadSectionHeaderAt(FSectionTableOffset, first)) return false;
            if (FSectionCount == 0) FSectionCount = first.Size;
            if (FNameSectionIndex == SHN_XINDEX) FNameSectionIndex = first.Link;
        }
        // The whole table must lie inside the file; dividing keeps the check from overflowing,
        // and every offset into the table computed later stays below the file's size.
        if (!FFile.Holds(FSectionTableOffset, 0)) return false;
        if (FSectionCount > (FFile.Size() - FSectionTableOffset) / FSectionHeaderSize) {
            return false;
        }
        return FNameSectionIndex < FSectionCount;
    }

    bool ReadSectionHeaderAt(std::uint64_t offset, TSectionHeader& section) const {
        unsigned char bytes[sizeof(Elf64_Shdr)];
        if (!FFile.ReadAt(offset, bytes, FLayout->SectionHeaderMinSize)) return false;
        section = DecodeSectionHeader(bytes);
        return true;
    }

    TSectionHeader DecodeSectionHeader(const unsigned char* bytes) const {
        return TSectionHeader{
            Decode(bytes, FLayout->Name, FBigEndian), Decode(bytes, FLayout->Type, FBigEndian),
            Decode(bytes, FLayout->Offset, FBigEndian), Decode(bytes, FLayout->Size, FBigEndian),
            Decode(bytes, FLayout->Link, FBigEndian)};
    }

    // Sections without bytes in the file, and ones that claim more bytes than it has, are
    // taken as damaged.
    bool LiesInFile(const TSectionHeader& section) const {
        return section.Type != SHT_NOBITS && FFile.Holds(section.Offset, section.Size);
    }

    // True when the name table holds wanted, NUL-terminated, at offset nameOffset.
    bool HasName(const TSectionHeader& names, std::uint64_t nameOffset,
                 std::string_view wanted) const {
        std::uint64_t length = wanted.size() + 1;
        if (nameOffset > names.Size || length > names.Size - nameOffset) return false;
        char bytes[64];
        if (length > sizeof bytes) return false;
        if (!FFile.ReadAt(names.Offset + nameOffset, bytes, length)) return false;
        return std::string_view(bytes, wanted.size()) == wanted && bytes[wanted.size()] == '\0';
    }

    // The section's bytes up to the first NUL, its end, or the length limit.
    std::string ReadText(const TSectionHeader& section) const {
        if (!LiesInFile(section)) return {};
        std::uint64_t length = std::min(section.Size, kMaxVersionLength);
        std::string text(static_cast<std::size_t>(length), '\0');
        if (!FFile.ReadAt(section.Offset, text.data(), text.size())) return {};
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    TInputFile FFile;
    const TLayout* FLayout = nullptr;
    bool FBigEndian = false;
    std::uint64_t FSectionTableOffset = 0;
    std::uint64_t FSectionHeaderSize = 0;
    std::uint64_t FSectionCount = 0;
    std::uint64_t FNameSectionIndex = 0;
};

}  // namespace

std::string ReadFileVersion(const std::string& fileName) {
    return TElfReader(fileName).ReadSectionText(kFileVersionSection);
}

}  // namespace orbitrelle
