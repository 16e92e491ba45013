/*
 * Builds the inputs that the plist tests share and runs the Python bridge script for them. Sample
 * values come from richValue and stringsOfEveryCharacter, while binaryPlist assembles a file from
 * objects encoded by hand, so that a test can repeat references or nest them as it likes.
 * runPlistlib passes its input through a temporary file and collects what the script prints.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

#include <unistd.h>

#include "platform/foundation/plist/unicode.h"

namespace plist {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of Value.
void PrintTo(const Value& value, std::ostream* out) { *out << "\n" << writeXml(value); }
}  // namespace plist

namespace plist_test {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::optional<plist::Value> parseText(std::string_view text, const plist::Limits& limits) {
    return plist::parse(bytesOf(text), limits);
}

std::string xmlDocument(std::string_view body) {
    // Tests compare this text with writeXml output byte for byte, so its line breaks and spacing
    // must follow the writer's.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           std::string(body) + "\n</plist>\n";
}

Bytes runPlistlib(std::string_view arguments, std::span<const std::uint8_t> input) {
    // mkstemp writes the chosen name over the six X's, so this has to be a writable array.
    char inputPath[] = "/tmp/plist-bridge-XXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    // The stream is a temporary that is flushed and closed at the end of this statement, before
    // the shell opens the file.
    std::ofstream(inputPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    // `arguments` is pasted in without quotes, so "convert binary" reaches the script as two
    // words.
    const std::string command =
        std::string("python3 ") + PLISTLIB_BRIDGE + " " + std::string(arguments) + " < " + inputPath;
    Bytes output;
    {
        // Leaving this block runs pclose, which waits for the script to end, and only then is its
        // input file removed.
        const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
        if (!pipe) throw std::runtime_error("popen failed");
        // An int keeps the byte 0xFF, read as 255, apart from EOF, which is negative.
        int c = 0;
        while ((c = std::fgetc(pipe.get())) != EOF) output.push_back(static_cast<std::uint8_t>(c));
    }
    std::remove(inputPath);
    return output;
}

plist::Value richValue(bool withUint64Max) {
    plist::Data data;
    for (int i = 0; i < 100; ++i) data.push_back(static_cast<std::uint8_t>(i));
    plist::Data blob;
    for (int round = 0; round < 2; ++round) {
        for (int i = 200; i < 256; ++i) blob.push_back(static_cast<std::uint8_t>(i));
    }
    plist::Dictionary root{
        {"string", "h\u00e9llo <&> w\u00f6rld \U0001F600"},
        {"empty", ""},
        {"int", 42},
        {"negative", -7},
        {"int64max", INT64_MAX},
        {"int64min", INT64_MIN},
        {"half", 0.5},
        {"zero", 0.0},
        {"yes", true},
        {"no", false},
        {"date", plist::Date{730900800.0}},  // 2024-02-29T12:00:00Z
        {"data", data},
        {"nodata", plist::Data{}},
        {"array", plist::Array{1, "two", plist::Array{}, plist::Dictionary{}}},
        {"nested", plist::Dictionary{{"deeper", plist::Dictionary{{"blob", blob}}}}},
    };
    if (withUint64Max) root.emplace("uint64max", UINT64_MAX);
    return root;
}

plist::Array stringsOfEveryCharacter(const std::function<bool(char32_t)>& wanted) {
    plist::Array strings;
    std::string text;
    std::size_t characters = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are no scalar values and have no valid UTF-8 form, so they are dropped before
        // `wanted` is asked.
        if ((c >= 0xD800 && c <= 0xDFFF) || !wanted(c)) continue;
        plist::detail::appendUtf8(text, c);
        // Only accepted characters are counted. The exchange leaves `text` empty for the next
        // batch.
        if (++characters % 256 == 0) strings.emplace_back(std::exchange(text, {}));
    }
    // Keeps the last, shorter batch. With the null character left out, 1112063 characters remain
    // and this string holds 255.
    if (!text.empty()) strings.emplace_back(std::move(text));
    return strings;
}

namespace {

void appendBigEndian(Bytes& out, std::uint64_t value, std::size_t size) {
    // Takes the highest byte first: 0x0102 in two bytes gives 0x01, 0x02.
    for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes binaryPlist(const std::vector<Bytes>& objects, std::uint64_t topObject, std::uint8_t refSize) {
    Bytes out = bytesOf("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        // Offsets count from the start of the file, so the first object is at 8, right after the
        // header.
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    const std::uint64_t tableOffset = out.size();
    for (const auto offset : offsets) appendBigEndian(out, offset, 8);
    // The trailer is 32 bytes: six zeros, the offset size, the ref size, then three 8-byte
    // numbers. topObject is an index into `objects`, not an offset.
    out.insert(out.end(), 6, 0);
    out.push_back(8);
    out.push_back(refSize);
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, topObject, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

Bytes chainedArrays(std::size_t count, std::size_t childRefs) {
    std::vector<Bytes> objects{{0x10, 0x01}};
    for (std::size_t i = 0; i < count; ++i) {
        // The count shares a byte with the array marker, so childRefs may be at most 14, as 15
        // announces a separate length. Refs are one byte, which limits `count` to 256. With 3
        // arrays of 2 refs each, the leaf is reached 2 * 2 * 2 = 8 times.
        Bytes array{static_cast<std::uint8_t>(0xA0 | childRefs)};
        array.insert(array.end(), childRefs, static_cast<std::uint8_t>(i));
        objects.push_back(array);
    }
    return binaryPlist(objects, count);
}

}  // namespace plist_test
