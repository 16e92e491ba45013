/*
 * Feeds hand-built binary property lists to plist::parse and checks that it returns the exact
 * value or nothing at all. Two tables list object records, which binaryPlist assembles into
 * complete files with the last record on top. Another table damages one byte at a time in a small
 * valid file. The remaining tests cover the header, long chains of arrays and every truncation of
 * a file from plistlib.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support.h"

namespace {

using plist::Value;
using plist_test::binaryPlist;
using plist_test::Bytes;

// Each entry of `objects` is one encoded object, a marker byte and its payload. References inside
// arrays and dictionaries are indexes into this list, each `refSize` bytes wide.
struct BinaryCase {
    const char* name;
    std::vector<Bytes> objects;
    std::uint8_t refSize = 1;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes.
    friend void PrintTo(const BinaryCase& tested, std::ostream* out) { *out << tested.name; }
};

// GoogleTest makes these names part of the test name, so they must be unique within a suite and
// use only letters, digits and underscores.
std::string nameOf(const testing::TestParamInfo<BinaryCase>& caseInfo) { return caseInfo.param.name; }

struct AcceptedBinary {
    BinaryCase file;
    Value expected;
    friend void PrintTo(const AcceptedBinary& tested, std::ostream* out) { *out << tested.file.name; }
};

class BinaryReaderAccepts : public testing::TestWithParam<AcceptedBinary> {};

// The last object is the top object.
TEST_P(BinaryReaderAccepts, GivesTheValue) {
    const auto& file = GetParam().file;
    const auto value = plist::parse(binaryPlist(file.objects, file.objects.size() - 1, file.refSize));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().expected);
}

// The marker's high half is the type and its low half the size. Integers 0x10 to 0x13 hold 1, 2, 4
// or 8 bytes, and only the 8-byte one here is signed. A low half of F means an integer object with
// the length follows: 0x4F, 0x10, 0x03 is three data bytes. 0x63 counts UTF-16 units, so the
// surrogate pair D83D DE00 takes two of its three. A dictionary lists its key references first,
// then its values: 0xD1, 0, 1 maps object 0 to object 1.
INSTANTIATE_TEST_SUITE_P(
    Objects, BinaryReaderAccepts,
    testing::Values(
        AcceptedBinary{{"True", {{0x09}}}, true}, AcceptedBinary{{"False", {{0x08}}}, false},
        AcceptedBinary{{"OneByteInteger", {{0x10, 0xFF}}}, 255},
        AcceptedBinary{{"TwoByteInteger", {{0x11, 0x01, 0x00}}}, 256},
        AcceptedBinary{{"FourByteInteger", {{0x12, 0x80, 0, 0, 0}}}, 0x80000000u},
        AcceptedBinary{{"EightByteIntegerIsSigned", {{0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}}}, -2},
        AcceptedBinary{
            {"SixteenByteUnsigned", {{0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
            std::numeric_limits<std::uint64_t>::max()},
        AcceptedBinary{{"SixteenByteNegative",
                        {{0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}}},
                       std::numeric_limits<std::int64_t>::min()},
        AcceptedBinary{{"FourByteReal", {{0x22, 0x3F, 0xC0, 0, 0}}}, 1.5},
        AcceptedBinary{{"EightByteReal", {{0x23, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}}}, 1.5},
        AcceptedBinary{{"Date", {{0x33, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0}}}, plist::Date{-1.0}},
        AcceptedBinary{{"Data", {{0x43, 1, 2, 3}}}, plist::Data{1, 2, 3}},
        AcceptedBinary{{"DataWithLongLength", {{0x4F, 0x10, 0x03, 1, 2, 3}}}, plist::Data{1, 2, 3}},
        AcceptedBinary{{"AsciiString", {{0x53, 'a', 'b', 'c'}}}, "abc"},
        AcceptedBinary{{"Utf16String", {{0x63, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}}}, "\u00e9\U0001F600"},
        AcceptedBinary{{"EmptyString", {{0x50}}}, ""},
        AcceptedBinary{{"Array", {{0x10, 0x01}, {0x51, 'x'}, {0xA3, 0, 1, 0}}}, plist::Array{1, "x", 1}},
        AcceptedBinary{{"SetReadsAsArray", {{0x09}, {0xC1, 0}}}, plist::Array{true}},
        AcceptedBinary{{"Dictionary", {{0x51, 'k'}, {0x51, 'v'}, {0xD1, 0, 1}}}, plist::Dictionary{{"k", "v"}}},
        AcceptedBinary{{"DictionariesShareKeyStrings", {{0x51, 'k'}, {0x09}, {0xD1, 0, 1}, {0xD1, 0, 1}, {0xA2, 2, 3}}},
                       plist::Array{plist::Dictionary{{"k", true}}, plist::Dictionary{{"k", true}}}},
        AcceptedBinary{{"TwoByteRefs", {{0x09}, {0xA1, 0, 0}}, 2}, plist::Array{true}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.file.name); });

class BinaryReaderRejects : public testing::TestWithParam<BinaryCase> {};

// One bad object makes the whole result empty; no partial value is returned.
TEST_P(BinaryReaderRejects, TheWholeFile) {
    const auto& file = GetParam();
    EXPECT_EQ(plist::parse(binaryPlist(file.objects, file.objects.size() - 1, file.refSize)), std::nullopt);
}

// The 16-byte integer has 1 in its upper half, which is 2^64, one more than 64 bits can hold.
// LengthBeyondFile claims 2^63 - 1 bytes, so adding a position to it could overflow. DuplicateKey
// has two key references and two value references, all to "k". SharedChild uses one array twice
// and is refused, although the accepted table allows a number or string to be referenced
// repeatedly.
INSTANTIATE_TEST_SUITE_P(
    Objects, BinaryReaderRejects,
    testing::Values(
        BinaryCase{"Null", {{0x00}}}, BinaryCase{"Fill", {{0x0F}}}, BinaryCase{"Uid", {{0x80, 0x01}}},
        BinaryCase{"ThirtyTwoByteInteger", {Bytes(33, 0x15)}},
        BinaryCase{"SixteenByteIntegerBeyond64Bits", {{0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}}},
        BinaryCase{"TwoByteReal", {{0x21, 0, 0}}}, BinaryCase{"NanDate", {{0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}}},
        BinaryCase{"DateBeyondYear9999", {{0x33, 0x7E, 0x37, 0xE4, 0x3C, 0x88, 0, 0x75, 0x9C}}},
        BinaryCase{"AsciiStringWithHighByte", {{0x51, 0x80}}}, BinaryCase{"LoneSurrogate", {{0x61, 0xD8, 0x00}}},
        BinaryCase{"OddLengthUtf16", {{0x61, 0x00}}}, BinaryCase{"IntegerKey", {{0x10, 1}, {0xD1, 0, 0}}},
        BinaryCase{"DuplicateKey", {{0x51, 'k'}, {0xD2, 0, 0, 0, 0}}},
        BinaryCase{"LengthBeyondFile", {{0x4F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
        BinaryCase{"LengthNotAnInteger", {{0x4F, 0x23, 0, 0, 0, 0, 0, 0, 0, 0}}},
        BinaryCase{"RefBeyondObjectCount", {{0xA1, 0x05}}}, BinaryCase{"ArrayContainingItself", {{0xA1, 0x00}}},
        BinaryCase{"CycleThroughDictionary", {{0x51, 'k'}, {0xA1, 2}, {0xD1, 0, 1}}},
        BinaryCase{"SharedChild", {{0x09}, {0xA1, 0}, {0xA2, 1, 1}}}),
    nameOf);

// A valid two-object file whose trailer and offset table the cases below damage.
Bytes validFile() { return binaryPlist({{0x09}, {0xA1, 0}}, 1); }

// `offsetFromEnd` counts back from 1, the file's last byte. The trailer takes 32 bytes, so 26 is
// the offset size, 17 the low byte of the object count, and 33 the last byte of the offset table,
// which belongs to the array's offset.
struct Damage {
    const char* name;
    std::size_t offsetFromEnd;
    std::uint8_t value;
    friend void PrintTo(const Damage& tested, std::ostream* out) { *out << tested.name; }
};

class BinaryReaderDamagedTrailer : public testing::TestWithParam<Damage> {};

TEST_P(BinaryReaderDamagedTrailer, IsRejected) {
    // Without this check, a fixture that was already invalid would make every damage case pass.
    ASSERT_TRUE(plist::parse(validFile()).has_value());
    Bytes file = validFile();
    file[file.size() - GetParam().offsetFromEnd] = GetParam().value;
    EXPECT_EQ(plist::parse(file), std::nullopt);
}

// Trailer: 6 unused bytes, offset size, ref size, then object count, top object and offset
// table position as 8-byte big-endian numbers. The offset table precedes it.
INSTANTIATE_TEST_SUITE_P(Fields, BinaryReaderDamagedTrailer,
                         testing::Values(Damage{"ZeroOffsetSize", 26, 0}, Damage{"NineByteOffsets", 26, 9},
                                         Damage{"ZeroRefSize", 25, 0}, Damage{"NineByteRefs", 25, 9},
                                         Damage{"NoObjects", 17, 0}, Damage{"HugeObjectCount", 24, 0x7F},
                                         Damage{"TopObjectBeyondCount", 9, 2}, Damage{"TableBeyondFile", 1, 0xF0},
                                         Damage{"TableInsideHeader", 1, 4}, Damage{"ObjectOffsetIntoTable", 33, 0x40},
                                         Damage{"ObjectOffsetIntoHeader", 33, 0x02}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(BinaryReader, RejectsOtherVersionsAndShortFiles) {
    Bytes file = validFile();
    // Changes the header from "bplist00" to "bplist01" and leaves the rest intact. The second file
    // is a correct header with no trailer behind it.
    file[7] = '1';
    EXPECT_EQ(plist::parse(file), std::nullopt);
    EXPECT_EQ(plist::parse(plist_test::bytesOf("bplist00")), std::nullopt);
}

TEST(BinaryReader, ArraysSharingTheirChildrenAreRejectedAtOnce) {
    // Forty arrays each holding the previous one twice would expand to 2^40 leaves.
    const Bytes sharing = plist_test::chainedArrays(40, 2);
    // The file itself is tiny, so a limit on input size could not be what rejects it.
    EXPECT_LT(sharing.size(), 600u);
    EXPECT_EQ(plist::parse(sharing), std::nullopt);

    // The same chain without sharing is a valid forty-deep nesting.
    Value expected = 1;
    // Wraps the value 1 in one more array on each pass, ending forty deep like the chain it is
    // compared with.
    for (int i = 0; i < 40; ++i) expected = plist::Array{expected};
    EXPECT_EQ(plist::parse(plist_test::chainedArrays(40, 1)), expected);
}

TEST(BinaryReader, EveryTruncationIsRejectedOrReadsTheWholeValue) {
    const Bytes file = plist_test::runPlistlib("rich binary");
    const auto full = plist::parse(file);
    ASSERT_TRUE(full.has_value());
    // Starts at 0, so empty input is covered, and stops one byte short of the complete file.
    for (std::size_t length = 0; length < file.size(); ++length) {
        const auto prefix = plist::parse(std::span(file).first(length));
        // A prefix may still parse, but then it must give the full value; a shorter or altered one
        // would mean lost data went unnoticed.
        if (prefix) {
            EXPECT_EQ(*prefix, *full) << "at length " << length;
        }
    }
}

}  // namespace
