/*
 * Checks that plist::parse accepts input exactly at a limit and gives nullopt just past it, for
 * nesting depth, input size and object count. The depth tests are parameterized over NestingForm,
 * whose function builds a well-formed file of any requested depth in XML, OpenStep or binary form,
 * so a refusal comes from the limit and not from the syntax. The InputLimits tests build their own
 * documents and pass a Limits with one field changed, leaving the others at their defaults.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support.h"

namespace {

using plist::Limits;
using plist_test::Bytes;

// Each form's way of nesting `depth` arrays around nothing.
struct NestingForm {
    // This also becomes the suffix of the test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<Bytes(std::size_t depth)> nested;
    friend void PrintTo(const NestingForm& tested, std::ostream* out) { *out << tested.name; }
};

Bytes nestedXml(std::size_t depth) {
    std::string text = "<plist>";
    for (std::size_t i = 0; i < depth; ++i) text += "<array>";
    for (std::size_t i = 0; i < depth; ++i) text += "</array>";
    return plist_test::bytesOf(text + "</plist>");
}

Bytes nestedOpenStep(std::size_t depth) {
    // A depth of 3 gives "((()))", where the innermost pair is an empty array and counts as a
    // level itself.
    return plist_test::bytesOf(std::string(depth, '(') + std::string(depth, ')'));
}

// Each array holds the one before it, through two-byte refs.
Bytes nestedBinary(std::size_t depth) {
    // Object 0 is an empty array, the innermost level, so depth must be at least 1.
    std::vector<Bytes> objects{{0xA0}};
    for (std::size_t i = 1; i < depth; ++i) {
        // 0xA1 is an array of one element, followed by the index of the previous object, high byte
        // first. Object 300 refers to 299 as 0x01 0x2B. Two bytes reach index 65535, enough for
        // the 30000 levels used below.
        objects.push_back({0xA1, static_cast<std::uint8_t>((i - 1) >> 8), static_cast<std::uint8_t>(i - 1)});
    }
    return plist_test::binaryPlist(objects, depth - 1, 2);
}

class NestingLimit : public testing::TestWithParam<NestingForm> {};

TEST_P(NestingLimit, AllowsTheLimitAndRejectsOneMore) {
    // 256 is the default depth limit, and it is inclusive.
    EXPECT_TRUE(plist::parse(GetParam().nested(256)).has_value());
    EXPECT_EQ(plist::parse(GetParam().nested(257)), std::nullopt);
    const Limits shallow{.maxDepth = 3};
    EXPECT_TRUE(plist::parse(GetParam().nested(3), shallow).has_value());
    EXPECT_EQ(plist::parse(GetParam().nested(4), shallow), std::nullopt);
}

// Without a depth check, a reader that recurses once per level could run out of stack here instead
// of returning nullopt.
TEST_P(NestingLimit, SurvivesAbsurdDepth) { EXPECT_EQ(plist::parse(GetParam().nested(30000)), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(Forms, NestingLimit,
                         testing::Values(NestingForm{"Xml", nestedXml}, NestingForm{"OpenStep", nestedOpenStep},
                                         NestingForm{"Binary", nestedBinary}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(InputLimits, RejectsInputLargerThanTheCap) {
    const std::string document = plist::writeXml(plist::Array{"x"});
    EXPECT_TRUE(plist_test::parseText(document, Limits{.maxInputBytes = document.size()}).has_value());
    EXPECT_EQ(plist_test::parseText(document, Limits{.maxInputBytes = document.size() - 1}), std::nullopt);

    // The default cap is 8 MiB; trailing whitespace keeps the padded documents valid XML.
    std::string padded = document;
    // 8u << 20 is 8388608 bytes, the largest size still accepted, and one more space tips it over.
    padded.resize(8u << 20, ' ');
    EXPECT_TRUE(plist_test::parseText(padded).has_value());
    padded.push_back(' ');
    EXPECT_EQ(plist_test::parseText(padded), std::nullopt);
}

TEST(InputLimits, RejectsTreesWithMoreObjectsThanAllowed) {
    const Limits four{.maxObjects = 4};
    // The array counts as an object too, so three elements make four and four elements make five.
    const plist::Value three = plist::Array{"a", "b", "c"};
    const plist::Value fourElements = plist::Array{"a", "b", "c", "d"};
    EXPECT_TRUE(plist_test::parseText(plist::writeXml(three), four).has_value());
    EXPECT_EQ(plist_test::parseText(plist::writeXml(fourElements), four), std::nullopt);
    EXPECT_TRUE(plist_test::parseText("(a, b, c)", four).has_value());
    EXPECT_EQ(plist_test::parseText("(a, b, c, d)", four), std::nullopt);
    // Each file stores just two objects, a string and an array that refers to it several times.
    // The limit counts the objects of the resulting tree, so 0xA3 gives 4 and 0xA4 gives 5.
    const Bytes binaryThree = plist_test::binaryPlist({{0x51, 'a'}, {0xA3, 0, 0, 0}}, 1);
    const Bytes binaryFour = plist_test::binaryPlist({{0x51, 'a'}, {0xA4, 0, 0, 0, 0}}, 1);
    EXPECT_TRUE(plist::parse(binaryThree, four).has_value());
    EXPECT_EQ(plist::parse(binaryFour, four), std::nullopt);
}

TEST(InputLimits, SharedStringsCannotMultiplyBeyondTheInputCap) {
    // One 1000-byte string referenced 100 times would copy 100 kB out of a 1 kB file.
    Bytes text{0x5F, 0x11, 0x03, 0xE8};
    // The string header carries its length as a two-byte integer, 0x03E8, which is 1000 and must
    // match the number of bytes appended here.
    text.insert(text.end(), 1000, 'x');
    Bytes array{0xAF, 0x10, 100};
    array.insert(array.end(), 100, 0);
    const Bytes file = plist_test::binaryPlist({text, array}, 1);
    EXPECT_TRUE(plist::parse(file).has_value());
    // The file is 1163 bytes, far below this cap, but its 100 copies of 1000 bytes add up to
    // 100000.
    EXPECT_EQ(plist::parse(file, Limits{.maxInputBytes = 50'000}), std::nullopt);
}

}  // namespace
