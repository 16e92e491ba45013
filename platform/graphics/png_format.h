#pragma once
// The bytes of the PNG file format that every reader and writer of it here shares: the
// signature, the size of the header chunk's data, and the big-endian numbers chunks are made of.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kt8::gfx {

inline constexpr std::array<std::uint8_t, 8> kPNGSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr std::size_t kIHDRBytes = 13;

inline std::uint32_t readBigEndian32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

inline void putBigEndian32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

}  // namespace kt8::gfx
