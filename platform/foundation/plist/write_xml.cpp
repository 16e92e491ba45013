#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/plist/base64.h"
#include "platform/foundation/plist/calendar.h"
#include "platform/foundation/plist/numbers.h"
#include "platform/foundation/plist/plist.h"
#include "platform/foundation/plist/unicode.h"

namespace plist {
namespace {

class XmlWriter {
public:
    std::string finish(const Value& root) {
        out_ +=
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n";
        write(root, 0);
        out_ += "</plist>\n";
        return std::move(out_);
    }

private:
    void write(const Value& value, std::size_t level) {
        std::visit([&](const auto& alternative) { writeAlternative(alternative, level); }, value.storage());
    }

    void writeAlternative(const Dictionary& dictionary, std::size_t level) {
        if (dictionary.empty()) return line(level, "<dict/>");
        line(level, "<dict>");
        for (const auto& [key, value] : dictionary) {
            element(level + 1, "key", escaped(key));
            write(value, level + 1);
        }
        line(level, "</dict>");
    }

    void writeAlternative(const Array& array, std::size_t level) {
        if (array.empty()) return line(level, "<array/>");
        line(level, "<array>");
        for (const auto& value : array) write(value, level + 1);
        line(level, "</array>");
    }

    void writeAlternative(const std::string& text, std::size_t level) { element(level, "string", escaped(text)); }
    void writeAlternative(Integer number, std::size_t level) {
        element(level, "integer", detail::formatInteger(number));
    }
    void writeAlternative(double number, std::size_t level) { element(level, "real", detail::formatReal(number)); }
    void writeAlternative(bool flag, std::size_t level) { line(level, flag ? "<true/>" : "<false/>"); }
    void writeAlternative(Date date, std::size_t level) { element(level, "date", detail::formatIsoDate(date)); }

    // Lines as long as Python's plistlib makes them (76 columns less the indentation, a tab
    // counting eight), so the two writers give the same bytes.
    void writeAlternative(const Data& data, std::size_t level) {
        line(level, "<data>");
        const std::size_t indentColumns = 8 * level;
        const std::size_t lineColumns = indentColumns + 16 > 76 ? 16 : 76 - indentColumns;
        const std::size_t bytesPerLine = lineColumns / 4 * 3;
        const std::span<const std::uint8_t> bytes(data);
        for (std::size_t offset = 0; offset < bytes.size(); offset += bytesPerLine) {
            line(level, detail::encodeBase64(bytes.subspan(offset, std::min(bytesPerLine, bytes.size() - offset))));
        }
        line(level, "</data>");
    }

    void element(std::size_t level, std::string_view name, std::string_view content) {
        indent(level);
        out_.append("<").append(name).append(">").append(content);
        out_.append("</").append(name).append(">\n");
    }

    void line(std::size_t level, std::string_view text) {
        indent(level);
        out_.append(text).push_back('\n');
    }

    void indent(std::size_t level) { out_.append(level, '\t'); }

    // A carriage return would come back as a line feed after XML end-of-line handling, so it
    // travels as a character reference. So do the characters XML 1.0 has no room for: the
    // platform's XML reader takes references to them, and nothing else would read back. A byte
    // that is no part of a UTF-8 character (only a string the readers did not make can hold one)
    // is written as U+FFFD, so that the file still reads back whole.
    static std::string escaped(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t at = 0; at < text.size();) {
            const auto decoded = detail::decodeUtf8(text, at);
            if (!decoded) {
                detail::appendUtf8(out, replacementCharacter);
                ++at;
                continue;
            }
            switch (const char32_t c = decoded->codePoint) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default:
                if (c == '\r' || detail::xmlForbids(c)) {
                    out.append("&#").append(std::to_string(static_cast<std::uint32_t>(c))).push_back(';');
                } else {
                    out.append(text.substr(at, decoded->length));
                }
            }
            at += decoded->length;
        }
        return out;
    }

    static constexpr char32_t replacementCharacter = 0xFFFD;

    std::string out_;
};

}  // namespace

std::string writeXml(const Value& root) { return XmlWriter{}.finish(root); }

}  // namespace plist
