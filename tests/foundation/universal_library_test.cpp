// The universal library's file: what is written reads back, and a damaged file gives its fault.
#include "platform/foundation/UniversalLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kt8 {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Two builds of different lengths and contents, as two data models' builds are.
const Bytes kBuild32 = bytesOf("the thirty-two-bit build");
// The builds are 24 and 41 bytes long, so a mixed-up size or offset cannot go unnoticed.
const Bytes kBuild64 = bytesOf("the sixty-four-bit build, a little longer");

// Where the file's numbers lie: the header is 16 bytes, each table entry 20.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kCountAt = 12;
// An entry holds a 4-byte data model, an 8-byte offset and an 8-byte size. Entry 1 therefore has
// them at 36, 40 and 48, and a table of two ends at 56.
std::size_t modelAt(std::size_t entry) { return 16 + 20 * entry; }
std::size_t offsetAt(std::size_t entry) { return modelAt(entry) + 4; }
std::size_t sizeAt(std::size_t entry) { return modelAt(entry) + 12; }

// Writes the lowest byte first whatever the host's own order: 0x80000020 in 4 bytes becomes 20 00
// 00 80. The file must already reach `at + width`.
void put(Bytes& file, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t get(const Bytes& file, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    // Goes from the highest byte down, the reverse of `put`. The test comes before the decrement
    // takes effect in the body, so the unsigned index stops after 0 without wrapping.
    for (std::size_t i = width; i-- > 0;) value = value << 8 | file[at + i];
    return value;
}

// A refused write is recorded as a failure and gives an empty file, so the caller fails at its own
// checks instead of reading a value that is not there.
Bytes written(const std::vector<UniversalBuild>& builds) {
    auto file = writeUniversalLibrary(builds);
    if (!file) ADD_FAILURE() << file.error();
    return file ? *file : Bytes{};
}

Bytes bothBuilds() { return written({{32, kBuild32}, {64, kBuild64}}); }

TEST(UniversalLibrary, ReadsBackTheBuildsWrittenInTheirOrder) {
    // The order is tried both ways round, so sorting the builds by data model on the way in or out
    // would show.
    for (const auto& builds : std::vector<std::vector<UniversalBuild>>{
             {{32, kBuild32}, {64, kBuild64}}, {{64, kBuild64}, {32, kBuild32}}, {{64, kBuild64}}}) {
        SCOPED_TRACE(builds.size());
        const Bytes file = written(builds);
        ASSERT_TRUE(isUniversalLibrary(file));
        const auto read = readUniversalLibrary(file);
        ASSERT_TRUE(read) << read.error();
        ASSERT_EQ(read->size(), builds.size());
        for (std::size_t i = 0; i < builds.size(); ++i) {
            EXPECT_EQ((*read)[i].dataModel, builds[i].dataModel);
            EXPECT_EQ(Bytes((*read)[i].bytes.begin(), (*read)[i].bytes.end()),
                      Bytes(builds[i].bytes.begin(), builds[i].bytes.end()));
        }
    }
}

TEST(UniversalLibrary, FindsTheBuildOfADataModel) {
    const Bytes file = written({{64, kBuild64}});
    const auto read = readUniversalLibrary(file);
    ASSERT_TRUE(read) << read.error();
    const UniversalBuild* build = buildFor(*read, 64);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(Bytes(build->bytes.begin(), build->bytes.end()), kBuild64);
    // A data model the file lacks gives null, not the nearest build there is.
    EXPECT_EQ(buildFor(*read, 32), nullptr);
}

TEST(UniversalLibrary, AnotherKindOfFileIsNotTakenForOne) {
    const Bytes elf = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The ELF bytes are as long as a whole header, so only their contents can rule them out. The
    // other two are shorter than the 8 bytes that lie before the version.
    for (const Bytes& file : {elf, Bytes{}, bytesOf("KT8UNI")}) {
        EXPECT_FALSE(isUniversalLibrary(file));
        const auto read = readUniversalLibrary(file);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "it does not begin as a universal library does");
    }
}

TEST(UniversalLibrary, WritingRefusesWhatReadingWould) {
    const Bytes empty;
    struct Case {
        const char* name;
        std::vector<UniversalBuild> builds;
        const char* reason;
    };
    // The faulty build of the second and third rows comes last, so checking only the first build
    // would miss it.
    const Case cases[] = {
        {"no build", {}, "a universal library needs at least one build"},
        {"an unknown data model", {{32, kBuild32}, {48, kBuild64}}, "there is no 48-bit data model"},
        {"a repeated data model", {{64, kBuild32}, {64, kBuild64}}, "there are two builds for the 64-bit data model"},
        {"an empty build", {{32, empty}}, "the 32-bit build is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = writeUniversalLibrary(c.builds);
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error(), c.reason);
    }
}

// Each row damages a good file of two builds (32-bit first, then 64-bit) in one way.
TEST(UniversalLibrary, ADamagedFileGivesItsFault) {
    // Used for numbers whose sum passes 64 bits. A size of `kMax - 8` added to an offset comes out
    // 9 below that offset, which looks like an end inside the file unless the check allows for
    // wrapping.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::string reason;
    };
    // Reasons count builds from 1 while the helpers count entries from 0, so damage at
    // `modelAt(1)` is reported as build 2. In the row with one build too many, a table of 6 needs
    // 16 + 6 * 20 = 136 bytes, while one of 5 would still fit in 116. In the row overlapping by a
    // byte, the second build moves down onto the last byte of the first, so it still ends inside
    // the file.
    const Case cases[] = {
        {"another magic", [](Bytes& f) { f[3] = 'X'; }, "it does not begin as a universal library does"},
        {"header cut short", [](Bytes& f) { f.resize(kCountAt + 2); }, "its header is cut short"},
        {"magic alone", [](Bytes& f) { f.resize(kVersionAt); }, "its header is cut short"},
        {"unknown version", [](Bytes& f) { put(f, kVersionAt, 2, 4); },
         "it is of version 2 and only version 1 is known"},
        {"no build", [](Bytes& f) { put(f, kCountAt, 0, 4); }, "it holds no build"},
        {"table cut short", [](Bytes& f) { f.resize(modelAt(1) + 10); },
         "its table of 2 builds does not fit in the file"},
        {"count one more than the file holds", [](Bytes& f) { put(f, kCountAt, (f.size() - 16) / 20 + 1, 4); },
         "its table of 6 builds does not fit in the file"},
        {"largest count", [](Bytes& f) { put(f, kCountAt, 0xffffffff, 4); },
         "its table of 4294967295 builds does not fit in the file"},
        {"unknown data model", [](Bytes& f) { put(f, modelAt(1), 48, 4); },
         "build 2 is for an unknown data model (48)"},
        {"32 with the top bit set", [](Bytes& f) { put(f, modelAt(0), 0x80000020, 4); },
         "build 1 is for an unknown data model (2147483680)"},
        {"two builds of one model", [](Bytes& f) { put(f, modelAt(1), 32, 4); },
         "build 1 and build 2 are both for the 32-bit data model"},
        {"empty build", [](Bytes& f) { put(f, sizeAt(0), 0, 8); }, "build 1 is empty"},
        {"build in the header", [](Bytes& f) { put(f, offsetAt(0), 0, 8); },
         "build 1 starts before the end of the table"},
        {"build in the table", [](Bytes& f) { put(f, offsetAt(1), modelAt(1), 8); },
         "build 2 starts before the end of the table"},
        {"build one byte too long", [](Bytes& f) { put(f, sizeAt(1), get(f, sizeAt(1), 8) + 1, 8); },
         "build 2 runs past the end of the file"},
        {"build beyond the end", [](Bytes& f) { put(f, offsetAt(0), f.size() + 1, 8); },
         "build 1 runs past the end of the file"},
        {"size that wraps round into the file", [](Bytes& f) { put(f, sizeAt(0), kMax - 8, 8); },
         "build 1 runs past the end of the file"},
        {"offset that wraps round into the file",
         [](Bytes& f) {
             // The offset is 2^64 - 4, and adding the size of 100 wraps to 96, a position inside
             // the file. The offset has to be judged by itself, not only the sum.
             put(f, offsetAt(0), kMax - 3, 8);
             put(f, sizeAt(0), 100, 8);
         },
         "build 1 runs past the end of the file"},
        {"builds overlapping by a byte", [](Bytes& f) { put(f, offsetAt(1), get(f, offsetAt(1), 8) - 1, 8); },
         "build 1 and build 2 overlap"},
        {"later build first in the file, overlapping",
         [](Bytes& f) {
             // Build 1 now lies wholly inside build 2, starting one byte after it. Comparing each
             // build only with the end of the one before it in the table would miss this, as the
             // table's order need not be the file's.
             put(f, offsetAt(0), get(f, offsetAt(1), 8) + 1, 8);
             put(f, sizeAt(0), 4, 8);
         },
         "build 1 and build 2 overlap"},
        {"both at one offset", [](Bytes& f) { put(f, offsetAt(1), get(f, offsetAt(0), 8), 8); },
         "build 1 and build 2 overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so one row's damage never carries over to the next.
        Bytes file = bothBuilds();
        c.damage(file);
        const auto read = readUniversalLibrary(file);
        ASSERT_FALSE(read);
        // The exact reason matters: a damaged file refused by some other check would otherwise
        // pass.
        EXPECT_EQ(read.error(), c.reason);
    }
}

// Each length from 0 to one byte short of the whole is tried, so the cut falls in the header, the
// table and both builds. Even the last byte counts, as it belongs to a build.
TEST(UniversalLibrary, EveryFileCutShortIsRefused) {
    const Bytes file = bothBuilds();
    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(readUniversalLibrary(std::span(file).first(length)));
    }
}

}  // namespace
}  // namespace kt8
