/*
 * Checks the plist codec against two independent implementations: libplist, called through its C
 * API, and Python's plistlib, run as a separate process by runPlistlib. Our XML goes to the other
 * reader, or the other writer's output goes to plist::parse, and both ends are compared as Value
 * trees. libplist trees are held by LibplistTree and converted by fromLibplist before comparing,
 * while plistlib's results arrive as bytes. Comparisons of raw XML bytes are kept to samples on
 * which both writers agree about the form.
 */
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "platform/foundation/plist/unicode.h"
#include "support.h"

namespace {

using plist::Value;
using plist_test::Bytes;
using plist_test::bytesOf;
using plist_test::runPlistlib;

// libplist's tree in the codec's terms. libplist 2.2 keeps integers as 64 bits without a sign
// flag, so they come back signed.
Value fromLibplist(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return flag != 0;
    }
    case PLIST_UINT: {
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // The cast keeps the bit pattern, so 64 set bits come back as -1 and numbers above
        // INT64_MAX do not survive this path.
        return static_cast<std::int64_t>(bits);
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return real;
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        // libplist hands out an allocated copy that the caller must free. The owner releases it
        // after the returned std::string has been built, also when building it throws.
        const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
        return std::string(text);
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Both libplist and plist::Date count from the start of 2001, so no epoch shift is needed.
        // 10 seconds and 500000 microseconds become 10.5.
        return plist::Date{seconds + microseconds / 1e6};
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        const std::unique_ptr<char, decltype(&std::free)> owner(bytes, &std::free);
        return plist::Data(bytes, bytes + length);
    }
    case PLIST_ARRAY: {
        plist::Array array;
        for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            // Items are borrowed from the array, which goes on owning them, so they must not be
            // freed here. The recursion goes as deep as the tree is nested.
            array.push_back(fromLibplist(plist_array_get_item(node, i)));
        }
        return array;
    }
    case PLIST_DICT: {
        plist::Dictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // The iterator is a separate allocation that belongs to the caller, unlike the child
        // nodes, which stay with the dictionary.
        const std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        while (true) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iterator, &key, &child);
            // Each step allocates a new key string, so ownership is taken inside the loop and ends
            // with the pass, after emplace has used the key.
            const std::unique_ptr<char, decltype(&std::free)> keyOwner(key, &std::free);
            // The end of the dictionary shows only as a null child, so this test has to come
            // before the child is converted.
            if (child == nullptr) break;
            dictionary.emplace(key, fromLibplist(child));
        }
        return dictionary;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so a Value is still needed to
    // carry on with the rest of the tree.
    default: ADD_FAILURE() << "unexpected libplist node type"; return Value();
    }
}

using LibplistTree = std::unique_ptr<void, decltype(&plist_free)>;

LibplistTree libplistFromXml(const std::string& xml) {
    plist_t root = nullptr;
    // root stays null when libplist cannot read the text. The unique_ptr then holds null and skips
    // plist_free, and callers assert on the pointer before using the tree.
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    return LibplistTree(root, &plist_free);
}

TEST(LibplistInterop, ReadsOurXmlAsTheSameValue) {
    // The sample's uint64max entry is left out because fromLibplist would give it back as a
    // negative number.
    const Value rich = plist_test::richValue(false);
    const auto tree = libplistFromXml(plist::writeXml(rich));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(fromLibplist(tree.get()), rich);
}

TEST(LibplistInterop, WeReadItsBinaryAndXmlOutput) {
    const Value rich = plist_test::richValue(false);
    const auto tree = libplistFromXml(plist::writeXml(rich));
    ASSERT_NE(tree, nullptr);

    char* binary = nullptr;
    std::uint32_t binaryLength = 0;
    plist_to_bin(tree.get(), &binary, &binaryLength);
    // The bytes are copied out first because the buffer belongs to libplist and has to go back
    // through its own release function.
    const Bytes binaryFile(binary, binary + binaryLength);
    plist_to_bin_free(binary);
    EXPECT_EQ(plist::parse(binaryFile), rich);

    char* xml = nullptr;
    std::uint32_t xmlLength = 0;
    plist_to_xml(tree.get(), &xml, &xmlLength);
    const Bytes xmlFile(xml, xml + xmlLength);
    plist_to_xml_free(xml);
    EXPECT_EQ(plist::parse(xmlFile), rich);
}

// What another reader made of our XML for `strings`, compared string by string.
void expectSameStrings(const std::optional<Value>& reread, const plist::Array& strings) {
    // An ASSERT macro returns from this function only, which is why it returns void. The calling
    // test goes on after it.
    ASSERT_TRUE(reread.has_value());
    const auto* array = reread->get<plist::Array>();
    ASSERT_NE(array, nullptr);
    // Equal sizes are asserted before the loop, since it indexes both arrays by the size of
    // `strings`.
    ASSERT_EQ(array->size(), strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_EQ((*array)[i], strings[i]) << "string " << i;
}

TEST(LibplistInterop, ReadsOurStringsOfEveryCharacter) {
    // Its strings end at a null character; every other one it reads, references and all.
    const plist::Array strings = plist_test::stringsOfEveryCharacter([](char32_t c) { return c != 0; });
    const auto tree = libplistFromXml(plist::writeXml(strings));
    ASSERT_NE(tree, nullptr);
    expectSameStrings(fromLibplist(tree.get()), strings);
}

TEST(PlistlibInterop, ReadsOurStringsOfEveryCharacterXmlCanHold) {
    // plistlib's expat refuses references to the characters XML 1.0 leaves out, as it refuses
    // them raw.
    const plist::Array strings =
        plist_test::stringsOfEveryCharacter([](char32_t c) { return !plist::detail::xmlForbids(c); });
    // Our XML goes in and plistlib's binary form comes out, so the strings pass through its reader
    // and are then read by our binary reader.
    expectSameStrings(plist::parse(runPlistlib("convert binary", bytesOf(plist::writeXml(strings)))), strings);
}

TEST(PlistlibInterop, WritesStringsOfEveryCharacterXmlCanHoldAsWeDo) {
    // plistlib turns carriage returns into line feeds, where we keep them as references.
    const plist::Array strings =
        plist_test::stringsOfEveryCharacter([](char32_t c) { return !plist::detail::xmlForbids(c) && c != '\r'; });
    const std::string ours = plist::writeXml(strings);
    // A mismatch is reported just as false, without printing buffers that run to more than four
    // million bytes.
    EXPECT_TRUE(runPlistlib("convert xml", bytesOf(ours)) == bytesOf(ours));
}

TEST(PlistlibInterop, WeReadItsXmlAndBinaryOutput) {
    const Value rich = plist_test::richValue();
    EXPECT_EQ(plist::parse(runPlistlib("rich xml")), rich);
    EXPECT_EQ(plist::parse(runPlistlib("rich binary")), rich);
}

TEST(PlistlibInterop, BothWritersGiveTheSameBytes) {
    // The sample's reals are ones where repr() and "%.17g" agree.
    const std::string ours = plist::writeXml(plist_test::richValue());
    // Each side builds the sample on its own here, so this compares the writers. The next check
    // has plistlib read our XML and write it again, which also needs its reader to keep each
    // value.
    EXPECT_EQ(runPlistlib("rich xml"), bytesOf(ours));
    EXPECT_EQ(runPlistlib("convert xml", bytesOf(ours)), bytesOf(ours));
}

TEST(PlistlibInterop, ReadsOurRealsExactly) {
    // repr() writes these differently, so compare values through plistlib's binary form.
    const Value reals = plist::Array{0.1, 1.0 / 3.0, 1e-7, 123.0, -0.0, 6.02214076e23, 5e-324};
    // The list covers rounding (0.1, a third), large and small exponents, negative zero and the
    // smallest subnormal, 5e-324. One lost bit in a nonzero value would make the arrays differ.
    const Bytes binary = runPlistlib("convert binary", bytesOf(plist::writeXml(reals)));
    EXPECT_EQ(plist::parse(binary), reals);
}

}  // namespace
