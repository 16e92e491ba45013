// Reads any bytes as a property list; whatever reads must survive a trip through the XML writer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/plist/plist.h"

namespace {

// XML 1.0 has no way to carry most control characters, nor U+FFFE and U+FFFF.
bool xmlCanCarry(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
        if (text.substr(i).starts_with("\xEF\xBF\xBE") || text.substr(i).starts_with("\xEF\xBF\xBF")) return false;
    }
    return true;
}

// Whether the XML form holds the value exactly: it writes dates in whole seconds only.
bool survivesXml(const plist::Value& value) {
    if (const auto* text = value.get<std::string>()) return xmlCanCarry(*text);
    if (const auto* date = value.get<plist::Date>()) {
        return date->secondsSinceReference == std::floor(date->secondsSinceReference);
    }
    if (const auto* array = value.get<plist::Array>()) {
        for (const auto& element : *array) {
            if (!survivesXml(element)) return false;
        }
    }
    if (const auto* dictionary = value.get<plist::Dictionary>()) {
        for (const auto& [key, element] : *dictionary) {
            if (!xmlCanCarry(key) || !survivesXml(element)) return false;
        }
    }
    return true;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = plist::parse({data, size});
    if (!value) return 0;
    const std::string xml = plist::writeXml(*value);
    if (!survivesXml(*value)) return 0;
    const auto reread = plist::parse(bytesOf(xml));
    if (!reread || !(*reread == *value) || plist::writeXml(*reread) != xml) std::abort();
    return 0;
}
