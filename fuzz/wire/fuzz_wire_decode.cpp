// Reads any bytes as a message to the app and as one to the device. Nothing may crash, and
// whatever decodes must encode to exactly the bytes it came from: a packet has one reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/wire/Codec.h"

namespace {

template <typename Message>
void expectOneReading(std::span<const std::byte> packet) {
    const auto decoded = kt8::wire::decode<Message>(packet);
    if (!decoded) return;
    std::vector<std::byte> again;
    if (!kt8::wire::encode(*decoded, again)) std::abort();
    if (!std::ranges::equal(again, packet)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> packet(reinterpret_cast<const std::byte*>(data), size);
    expectOneReading<kt8::wire::ToApp>(packet);
    expectOneReading<kt8::wire::ToDevice>(packet);
    return 0;
}
