/*
 * Checks ReadFileVersion against small ELF files built in memory, so that class, byte order,
 * sections and numbering can be varied and single bytes spoilt. BuildElf lays out the file an
 * ElfLayout describes and Put encodes its header fields; the fixture writes the bytes to a
 * temporary folder and passes the path to the reader. The tests that patch a built file count on
 * the order in which BuildElf places its parts.
 */
#include "platform/FileVersion.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/TTempDir.h"

// This test program carries a version section of its own, as the real program does.
[[gnu::used, gnu::section(".fileversion")]] static const char kTestProgramVersion[] = "9.8.7.6";

namespace orbitrelle {
namespace {

// Byte k of the value, counted from the least significant, lands at k or, in big-endian order, at
// width - 1 - k: 0x0102 in two bytes becomes 02 01 or 01 02. The string must already reach offset
// + width, as nothing here lengthens it, and bits of value above the width are dropped.
void Put(std::string& bytes, std::size_t offset, std::size_t width, std::uint64_t value,
         bool bigEndian) {
    for (std::size_t k = 0; k < width; ++k) {
        std::size_t at = bigEndian ? width - 1 - k : k;
        bytes[offset + at] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
}

#define PUT(bytes, base, type, member, value, big) \
    Put(bytes, (base) + offsetof(type, member), sizeof(type::member), value, big)

struct Section {
    std::string Name;
    std::string Content;
    std::uint32_t Type = SHT_PROGBITS;
};

struct ElfLayout {
    bool Is64 = true;
    bool BigEndian = false;
    std::vector<Section> Sections;
    // Counts the sections and names the name section through the first section header, as
    // files with very many sections do.
    bool ExtendedNumbering = false;
};

// A small ELF file: the file header, the sections' contents, the name table, then the section
// header table (a null section, the given sections, the name table last).
template <typename Ehdr, typename Shdr>
std::string BuildElf(const ElfLayout& layout) {
    bool big = layout.BigEndian;
    std::string bytes(sizeof(Ehdr), '\0');
    std::vector<std::uint64_t> offsets, nameOffsets;
    for (const Section& section : layout.Sections) {
        offsets.push_back(bytes.size());
        // A SHT_NOBITS section adds no bytes, yet its header below still gets this offset and the
        // size of its content. With the name table following, that range lies inside the file, so
        // only the type makes the reader refuse it.
        if (section.Type != SHT_NOBITS) bytes += section.Content;
    }
    // Offset 0 is the empty name, which the zeroed null section header points to.
    std::string names(1, '\0');
    for (const Section& section : layout.Sections) {
        nameOffsets.push_back(names.size());
        names += section.Name + '\0';
    }
    std::uint64_t nameTableName = names.size();
    names += std::string(".shstrtab") + '\0';
    std::uint64_t nameTableOffset = bytes.size();
    bytes += names;

    std::uint64_t count = layout.Sections.size() + 2;
    std::size_t table = bytes.size();
    // The zero fill is the null section header, and it leaves fields that are not put below, such
    // as sh_link, at 0.
    bytes.resize(table + count * sizeof(Shdr), '\0');
    for (std::size_t k = 0; k < layout.Sections.size(); ++k) {
        std::size_t at = table + (k + 1) * sizeof(Shdr);
        PUT(bytes, at, Shdr, sh_name, nameOffsets[k], big);
        PUT(bytes, at, Shdr, sh_type, layout.Sections[k].Type, big);
        PUT(bytes, at, Shdr, sh_offset, offsets[k], big);
        PUT(bytes, at, Shdr, sh_size, layout.Sections[k].Content.size(), big);
    }
    std::size_t last = table + (count - 1) * sizeof(Shdr);
    PUT(bytes, last, Shdr, sh_name, nameTableName, big);
    PUT(bytes, last, Shdr, sh_type, SHT_STRTAB, big);
    PUT(bytes, last, Shdr, sh_offset, nameTableOffset, big);
    PUT(bytes, last, Shdr, sh_size, names.size(), big);

    bytes.replace(0, SELFMAG, ELFMAG);
    bytes[EI_CLASS] = layout.Is64 ? ELFCLASS64 : ELFCLASS32;
    bytes[EI_DATA] = big ? ELFDATA2MSB : ELFDATA2LSB;
    bytes[EI_VERSION] = EV_CURRENT;
    PUT(bytes, 0, Ehdr, e_type, ET_EXEC, big);
    PUT(bytes, 0, Ehdr, e_ehsize, sizeof(Ehdr), big);
    PUT(bytes, 0, Ehdr, e_shoff, table, big);
    PUT(bytes, 0, Ehdr, e_shentsize, sizeof(Shdr), big);
    if (layout.ExtendedNumbering) {
        PUT(bytes, 0, Ehdr, e_shnum, 0, big);
        PUT(bytes, 0, Ehdr, e_shstrndx, SHN_XINDEX, big);
        PUT(bytes, table, Shdr, sh_size, count, big);
        PUT(bytes, table, Shdr, sh_link, count - 1, big);
    } else {
        PUT(bytes, 0, Ehdr, e_shnum, count, big);
        PUT(bytes, 0, Ehdr, e_shstrndx, count - 1, big);
    }
    return bytes;
}

std::string BuildElf(const ElfLayout& layout) {
    return layout.Is64 ? BuildElf<Elf64_Ehdr, Elf64_Shdr>(layout)
                       : BuildElf<Elf32_Ehdr, Elf32_Shdr>(layout);
}

// The explicit length 8 keeps the NUL after the seven characters of the text.
const std::vector<Section> kVersionAmongOthers = {
    {".text", "code", SHT_PROGBITS},
    {".fileversion", std::string("1.2.3.4\0", 8), SHT_PROGBITS},
    {".data", "data", SHT_PROGBITS},
};

class FileVersionTest : public ::testing::Test {
  protected:
    // Writes bytes to a file in the test's own directory and returns its path.
    std::string Write(const std::string& bytes, const std::string& name = "file") {
        std::string path = (FDir / name).string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    std::string ReadBytes(const std::string& bytes) { return ReadFileVersion(Write(bytes)); }

    // Declared before FDir, which is initialised from it.
    testing_support::TTempDir FFolder{"fileversion"};
    std::filesystem::path FDir = FFolder.Path();
};

TEST_F(FileVersionTest, ReadsTheRunningProgramsOwnSection) {
    EXPECT_EQ(ReadFileVersion("/proc/self/exe"), "9.8.7.6");
}

TEST_F(FileVersionTest, ReadsTheSectionOfEveryClassAndByteOrder) {
    static const struct {
        bool Is64, BigEndian, Extended;
    } cases[] = {
        {true, false, false}, {true, true, false}, {false, false, false},
        {false, true, false}, {true, false, true}, {false, true, true},
    };
    for (const auto& c : cases) {
        ElfLayout layout{c.Is64, c.BigEndian, kVersionAmongOthers, c.Extended};
        EXPECT_EQ(ReadBytes(BuildElf(layout)), "1.2.3.4")
            << "64-bit " << c.Is64 << ", big-endian " << c.BigEndian << ", extended " << c.Extended;
    }
}

TEST_F(FileVersionTest, TakesTheTextUpToItsFirstNulOrTheSectionsEnd) {
    // The text is cut at 4096 characters, so 5000 sevens come back shorter. Of two sections with
    // the wanted name, the one first in the table counts. The near names fail because the
    // comparison takes in the closing NUL: .fileversion2 has a 2 in that place.
    static const struct {
        std::vector<Section> Sections;
        std::string Expected;
    } cases[] = {
        {{{".fileversion", std::string("1.0\0junk", 8)}}, "1.0"},
        {{{".fileversion", "2.0"}}, "2.0"},
        {{{".fileversion", ""}}, ""},
        {{{".fileversion", std::string(5000, '7')}}, std::string(4096, '7')},
        {{{".fileversion", "3.0"}, {".fileversion", "4.0"}}, "3.0"},
        {{{".fileversion", "5.0", SHT_NOBITS}}, ""},
        {{{".fileversio", "6.0"}, {".fileversion2", "7.0"}, {"", "8.0"}}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        ElfLayout layout;
        layout.Sections = c.Sections;
        EXPECT_EQ(ReadBytes(BuildElf(layout)), c.Expected) << c.Sections.size() << " sections";
    }
}

TEST_F(FileVersionTest, GivesAnEmptyTextForFilesThatAreNotElf) {
    std::string elf = BuildElf(ElfLayout{true, false, kVersionAmongOthers});
    // Six bytes are fewer than the 16 of the identification, and 40 fewer than the 64 of a 64-bit
    // header. The wrong magic is split after \x7f because a following E would be read as another
    // hex digit.
    static const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "version 1.2.3.4\n"},
        {"magic only", std::string(ELFMAG) + "\x02\x01"},
        {"truncated header", elf.substr(0, 40)},
        {"bad class", std::string(ELFMAG) + "\x03\x01" + elf.substr(6)},
        {"bad byte order", std::string(ELFMAG) + "\x02\x03" + elf.substr(6)},
        {"wrong magic",
         "\x7f"
         "ELG" +
             elf.substr(4)},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadBytes(c.Bytes), "") << c.What;

    EXPECT_EQ(ReadFileVersion((FDir / "missing").string()), "");
    // A directory can be opened for reading but is no regular file, so its size stays 0 and the
    // first read is refused.
    EXPECT_EQ(ReadFileVersion(FDir.string()), "");
    EXPECT_EQ(ReadFileVersion(""), "");
}

// Each case damages one field of a valid file so that an offset or a count points outside the
// file or overflows; the reader must refuse without reading out of bounds.
TEST_F(FileVersionTest, RefusesHeadersThatPointOutsideTheFile) {
    const std::string elf = BuildElf(ElfLayout{true, false, kVersionAmongOthers});
    const std::uint64_t size = elf.size();
    // The header table ends the file, so its start is found from the end. Three sections, the null
    // section and the name table make five headers, with the version section at index 2 and the
    // name table at index 4.
    const std::size_t table = size - 5 * sizeof(Elf64_Shdr);
    const std::size_t version = table + 2 * sizeof(Elf64_Shdr);
    const std::size_t names = table + 4 * sizeof(Elf64_Shdr);
    const std::uint64_t huge = ~std::uint64_t{0};
    // Some values would wrap if offset and length were added: huge - 2 plus the section's 8 bytes
    // gives 5, which looks like a place inside the file, but the reader compares without adding.
    // Index 5 is the first past the five headers. SHN_XINDEX makes the reader take the index from
    // the first header's sh_link, here 0, so the null section with its size of 0 serves as the
    // name table and no name is found.
    const struct {
        const char* What;
        std::size_t At;
        std::size_t Width;
        std::uint64_t Value;
    } cases[] = {
        {"table past the end", offsetof(Elf64_Ehdr, e_shoff), 8, size},
        {"table offset overflows", offsetof(Elf64_Ehdr, e_shoff), 8, huge - 16},
        {"no table", offsetof(Elf64_Ehdr, e_shoff), 8, 0},
        {"too many sections", offsetof(Elf64_Ehdr, e_shnum), 2, 0xFF00},
        {"header size too small", offsetof(Elf64_Ehdr, e_shentsize), 2, 8},
        {"header size zero", offsetof(Elf64_Ehdr, e_shentsize), 2, 0},
        {"header size too large", offsetof(Elf64_Ehdr, e_shentsize), 2, 0xFFFF},
        {"name section out of range", offsetof(Elf64_Ehdr, e_shstrndx), 2, 5},
        {"extended name section out of range", offsetof(Elf64_Ehdr, e_shstrndx), 2, SHN_XINDEX},
        {"section past the end", version + offsetof(Elf64_Shdr, sh_offset), 8, size},
        {"section offset overflows", version + offsetof(Elf64_Shdr, sh_offset), 8, huge - 2},
        {"section size overflows", version + offsetof(Elf64_Shdr, sh_size), 8, huge},
        {"name table past the end", names + offsetof(Elf64_Shdr, sh_offset), 8, size},
        {"name table size overflows", names + offsetof(Elf64_Shdr, sh_size), 8, huge},
        {"name past the name table", version + offsetof(Elf64_Shdr, sh_name), 4, 0xFFFFFFFF},
    };
    ASSERT_EQ(ReadBytes(elf), "1.2.3.4");
    for (const auto& c : cases) {
        std::string bytes = elf;
        Put(bytes, c.At, c.Width, c.Value, false);
        EXPECT_EQ(ReadBytes(bytes), "") << c.What;
    }

    // The same with the count taken from the first section header.
    std::string extended = BuildElf(ElfLayout{true, false, kVersionAmongOthers, true});
    // So many headers of 64 bytes would overflow a 64-bit product. The reader divides the bytes
    // left after the table's start by the header size instead, gets 5 and refuses the larger
    // count.
    PUT(extended, table, Elf64_Shdr, sh_size, huge / 2, false);
    EXPECT_EQ(ReadBytes(extended), "");
}

// Every prefix of a valid file and every single damaged byte: the reader either finds the
// text or gives an empty one, and never reads outside what it was given.
TEST_F(FileVersionTest, SurvivesEveryTruncationAndEveryDamagedByte) {
    for (bool is64 : {true, false}) {
        // One file is 64-bit and little-endian, the other 32-bit and big-endian.
        const std::string elf = BuildElf(ElfLayout{is64, !is64, kVersionAmongOthers});
        for (std::size_t length = 0; length < elf.size(); ++length) {
            std::string text = ReadBytes(elf.substr(0, length));
            EXPECT_TRUE(text.empty() || text == "1.2.3.4") << length;
        }
        for (std::size_t at = 0; at < elf.size(); ++at) {
            for (char value : {'\0', '\x7f', '\xff'}) {
                std::string bytes = elf;
                bytes[at] = value;
                // The damage may fall on the text itself or change which bytes are taken for it,
                // so only the length limit can be expected here.
                EXPECT_LE(ReadBytes(bytes).size(), 4096u) << at;
            }
        }
    }
}

}  // namespace
}  // namespace orbitrelle
