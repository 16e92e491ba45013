// Reads any bytes as a property list; whatever reads is written as XML and must read back as it
// was, whatever characters its strings hold, and write the same bytes again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/foundation/plist/plist.h"

namespace {

// The value as the XML form holds it: dates in whole seconds, and everything else as it is.
plist::Value inWholeSeconds(plist::Value value) {
    if (auto* date = value.get<plist::Date>()) date->secondsSinceReference = std::floor(date->secondsSinceReference);
    if (auto* array = value.get<plist::Array>()) {
        for (auto& element : *array) element = inWholeSeconds(std::move(element));
    }
    if (auto* dictionary = value.get<plist::Dictionary>()) {
        for (auto& [key, element] : *dictionary) element = inWholeSeconds(std::move(element));
    }
    return value;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = plist::parse({data, size});
    if (!value) return 0;
    const std::string xml = plist::writeXml(*value);
    // A binary file may use one string many times over and so grow past the readers' size cap
    // when written out; that cap is the readers' by design.
    if (xml.size() > plist::Limits{}.maxInputBytes) return 0;
    const auto reread = plist::parse(bytesOf(xml));
    if (!reread || !(*reread == inWholeSeconds(*value)) || plist::writeXml(*reread) != xml) std::abort();
    return 0;
}
