#pragma once
// The messages as bytes. A packet is the kind's number in one byte, then the message's fields in
// their order: whole numbers little-endian in four bytes (a surface's number in one), numbers with a fraction as the
// eight bytes of an IEEE double, yes-or-no and enumerations in one byte, text as its length in four bytes and then its
// bytes, a list of rectangles as their count in one byte and then each one's x, y, width and height.
//
// Decoding trusts nothing from the other side: every read is bounded by the packet, a kind or an
// enumeration value that does not exist is refused, as are numbers that are not finite, text
// longer than the packet or than kMaxText, more rectangles than kMaxDamageRects, a message its own
// rule (`refusal`) refuses, and bytes after the message's end. Whatever decodes encodes to the
// same bytes again.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/wire/Messages.h"

namespace kt8::wire {

// The bytes of the fixed fields and rectangle lists of the largest message, and of a whole packet.
inline constexpr std::size_t kMaxFixedBytes = 64 + kMaxDamageRects * sizeof(PixelArea);
inline constexpr std::size_t kMaxPacket = kMaxFixedBytes + kMaxText;

// Writes `message` into `packet`, replacing what it held. Refused, naming the length and the
// limit, when a text is longer than kMaxText, and with the reason when the message's own rule
// refuses it.
Result<void> encode(const ToApp& message, std::vector<std::byte>& packet);
Result<void> encode(const ToDevice& message, std::vector<std::byte>& packet);

// The message in `packet`, or why it is none. `Message` is ToApp or ToDevice.
template <typename Message>
Result<Message> decode(std::span<const std::byte> packet);

// The message's name, as the reasons for refusing a packet give it.
const char* nameOf(const ToApp& message);
const char* nameOf(const ToDevice& message);

}  // namespace kt8::wire
