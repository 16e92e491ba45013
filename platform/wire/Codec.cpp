/*
 * Turns messages into packets and back. A packet is one kind byte followed by the message's
 * fields, without names or padding, in the order its fieldsOf gives; writing and reading both walk
 * that list, so they stay in step. Encoding checks text lengths and the message's own rule before
 * Writer appends a byte. Decoding picks the type by the kind byte, lets Reader take the fields
 * from the front, and refuses leftover bytes before applying the same rule.
 */
#include "platform/wire/Codec.h"

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace kt8::wire {

namespace {

// Restricting this to enums stored in a uint8_t means the one-byte cast in Writer cannot lose part
// of a value.
template <typename T>
concept WireEnum = std::is_enum_v<T> && std::same_as<std::underlying_type_t<T>, std::uint8_t>;

// The word used when Reader refuses an enum's number; an enum without its own specialisation below
// is called "value".
template <typename Enum>
constexpr const char* kEnumName = "value";
template <>
constexpr const char* kEnumName<TouchPhase> = "touch phase";
template <>
constexpr const char* kEnumName<Orientation> = "orientation";
template <>
constexpr const char* kEnumName<Key> = "key";

// Every kind number appears once in its direction, and the fixed fields stay within their bound.
template <typename Variant, std::size_t... I>
consteval bool kindsAreDistinct(std::index_sequence<I...>) {
    const std::uint8_t kinds[] = {std::variant_alternative_t<I, Variant>::kKind...};
    for (std::size_t a = 0; a < sizeof...(I); ++a)
        for (std::size_t b = a + 1; b < sizeof...(I); ++b)
            if (kinds[a] == kinds[b]) return false;
    return true;
}
// With two equal kinds, decodeKind would stop at the earlier type and the later one could not be
// decoded, so the build fails instead.
static_assert(kindsAreDistinct<ToApp>(std::make_index_sequence<std::variant_size_v<ToApp>>()));
static_assert(kindsAreDistinct<ToDevice>(std::make_index_sequence<std::variant_size_v<ToDevice>>()));
static_assert(std::variant_alternative_t<0, ToApp>::kKind == 0 && std::variant_alternative_t<0, ToDevice>::kKind == 0,
              "Hello comes first and is kind 0 in both directions");

std::string countOfBytes(std::size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

class Writer {
public:
    explicit Writer(std::vector<std::byte>& out) : out_(out) {}

    template <std::unsigned_integral U>
    void put(U value) {
        // The lowest byte goes first whatever the machine's own order: the 32-bit 0x01020304 is
        // written as 04 03 02 01.
        for (std::size_t i = 0; i < sizeof(U); ++i) out_.push_back(static_cast<std::byte>(value >> (8 * i)));
    }
    // The cast keeps the two's complement bits, so -1 becomes four FF bytes and Reader's cast
    // brings it back.
    void put(std::int32_t value) { put(static_cast<std::uint32_t>(value)); }
    void put(double value) { put(std::bit_cast<std::uint64_t>(value)); }
    void put(bool value) { put(std::uint8_t{value}); }
    template <WireEnum Enum>
    void put(Enum value) {
        put(static_cast<std::uint8_t>(value));
    }
    // The length counts bytes, not characters, and there is no terminator: "abc" takes 4 + 3 = 7
    // bytes.
    void put(const std::string& text) {
        put(static_cast<std::uint32_t>(text.size()));
        const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
        out_.insert(out_.end(), bytes, bytes + text.size());
    }
    void put(const std::vector<PixelArea>& areas) {
        put(static_cast<std::uint8_t>(areas.size()));
        // Reader must take the four numbers in this same order, as nothing in the packet tells
        // them apart.
        for (const PixelArea& a : areas) {
            put(a.x);
            put(a.y);
            put(a.width);
            put(a.height);
        }
    }

private:
    std::vector<std::byte>& out_;
};

// Reads fields from the front of a packet; the first failure stops it and is kept.
class Reader {
public:
    // Both arguments are borrowed: the packet's bytes must outlive the reader, and `message` is
    // the name that starts its error text.
    Reader(std::span<const std::byte> packet, const char* message) : rest_(packet), message_(message) {}

    template <std::unsigned_integral U>
    bool get(U& value) {
        if (!take(sizeof(U))) return false;
        value = 0;
        // Each byte is widened to U before the shift; the eighth byte of a 64-bit value moves by
        // 56 bits, too far for an int.
        for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(std::to_integer<U>(taken_[i]) << (8 * i));
        return true;
    }
    bool get(std::int32_t& value) {
        std::uint32_t bits;
        if (!get(bits)) return false;
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    bool get(double& value) {
        std::uint64_t bits;
        if (!get(bits)) return false;
        value = std::bit_cast<double>(bits);
        // NaN and the infinities are stopped here, so code using a decoded message need not expect
        // them.
        if (!std::isfinite(value)) return fail("a number that is not finite");
        return true;
    }
    bool get(bool& value) {
        std::uint8_t byte;
        if (!get(byte)) return false;
        // Refusing 2 to 255 leaves exactly one encoding for each of the two values.
        if (byte > 1) return fail(std::to_string(byte) + " where yes (1) or no (0) belongs");
        value = byte == 1;
        return true;
    }
    template <WireEnum Enum>
    bool get(Enum& value) {
        std::uint8_t byte;
        if (!get(byte)) return false;
        // Only the upper end is checked, so the enumerators must run from 0 without gaps, and
        // kLastOf must move when one is added.
        if (byte > static_cast<std::uint8_t>(kLastOf<Enum>))
            return fail(std::string("no ") + kEnumName<Enum> + " is numbered " + std::to_string(byte));
        value = static_cast<Enum>(byte);
        return true;
    }
    bool get(std::string& text) {
        std::uint32_t length;
        if (!get(length)) return false;
        // The length comes from the peer, so it is held against the limit and the bytes present
        // before any memory is taken for it. After both tests the take below cannot fail, which is
        // why its answer is ignored.
        if (length > kMaxText)
            return fail("a text of " + std::to_string(length) + " bytes, longer than the " + std::to_string(kMaxText) +
                        " a message may carry");
        if (length > rest_.size())
            return fail("a text of " + countOfBytes(length) + " where the packet has " + countOfBytes(rest_.size()) +
                        " left");
        take(length);
        text.assign(reinterpret_cast<const char*>(taken_.data()), taken_.size());
        return true;
    }

    bool get(std::vector<PixelArea>& areas) {
        std::uint8_t count;
        if (!get(count)) return false;
        // Checked before the resize, so the peer's count cannot ask for more than kMaxDamageRects
        // entries.
        if (count > kMaxDamageRects)
            return fail(std::to_string(count) + " damaged rectangles, more than the " +
                        std::to_string(kMaxDamageRects) + " a frame may name");
        areas.resize(count);
        for (PixelArea& a : areas)
            if (!get(a.x) || !get(a.y) || !get(a.width) || !get(a.height)) return false;
        return true;
    }

    // Refuses what is left over after the message's last field.
    bool finish() {
        if (rest_.empty()) return true;
        return fail(countOfBytes(rest_.size()) + " after its end");
    }

    // Lets decodeAs report a message's own rule in the same form as a reading failure; like fail,
    // it always answers false.
    bool refuse(std::string why) { return fail(std::move(why)); }

    Error error() const { return Error(std::string(message_) + ": " + failure_); }

private:
    // Cuts `count` bytes off the front into taken_. When too few are left, nothing is consumed.
    bool take(std::size_t count) {
        if (count > rest_.size()) return fail("the packet ends in the middle of it");
        taken_ = rest_.first(count);
        rest_ = rest_.subspan(count);
        return true;
    }
    bool fail(std::string why) {
        failure_ = std::move(why);
        return false;
    }

    std::span<const std::byte> rest_;
    // A view into the packet, replaced by the next successful take, so each get copies its value
    // out before reading on.
    std::span<const std::byte> taken_;
    const char* message_;
    std::string failure_;
};

// A text over the limit is refused before anything is written; other fields have no limit.
void checkLength(const std::string& text, const char* message, std::optional<Error>& refused) {
    // Testing `refused` keeps the first text that is too long as the one reported.
    if (text.size() > kMaxText && !refused)
        refused = Error(std::string("the ") + message + "'s text is " + std::to_string(text.size()) +
                        " bytes long, longer than the " + std::to_string(kMaxText) + " bytes a message may carry");
}
// Overload resolution prefers the plain function above for a std::string, so this one catches the
// other field types.
template <typename Field>
void checkLength(const Field&, const char*, std::optional<Error>&) {}

// What a message's own rule says against it, for messages that have one.
template <typename M>
std::optional<std::string> refusalOf(const M& message) {
    if constexpr (requires { message.refusal(); })
        return message.refusal();
    else
        return std::nullopt;
}

template <typename Variant>
Result<void> encodeAny(const Variant& message, std::vector<std::byte>& packet) {
    return std::visit(
        [&](const auto& m) -> Result<void> {
            using M = std::decay_t<decltype(m)>;
            // Clearing keeps the vector's capacity, so a caller that passes the same one again is
            // spared allocations. After a refusal below, the packet is left empty.
            packet.clear();
            std::optional<Error> refused;
            std::apply([&](const auto&... field) { (checkLength(field, M::kName, refused), ...); }, M::fieldsOf(m));
            if (refused) return *refused;
            if (auto why = refusalOf(m)) return Error(std::string("the ") + M::kName + " is refused: " + *why);
            Writer writer(packet);
            writer.put(M::kKind);
            // The comma fold runs from left to right, which puts the fields in the packet in
            // fieldsOf order.
            std::apply([&](const auto&... field) { (writer.put(field), ...); }, M::fieldsOf(m));
            return {};
        },
        message);
}

template <typename Variant, typename M>
Result<Variant> decodeAs(std::span<const std::byte> body) {
    M message;
    Reader reader(body, M::kName);
    // The && fold stops at the first field that fails, so later fields are not read from the wrong
    // place and the first failure is the one reported.
    const bool read = std::apply([&](auto&... field) { return (reader.get(field) && ...); }, M::fieldsOf(message));
    if (!read || !reader.finish()) return reader.error();
    // The rule is asked only after all fields were read, so it does not see a half-filled message.
    // As refuse answers false, having a reason is enough to return the error.
    if (auto why = refusalOf(message); why && !reader.refuse(std::move(*why))) return reader.error();
    return Variant(std::in_place_type<M>, std::move(message));
}

template <typename Variant, std::size_t... I>
Result<Variant> decodeKind(std::uint8_t kind, std::span<const std::byte> body, std::index_sequence<I...>) {
    // Empty means no kind matched; a matching kind whose body was refused still fills it, with an
    // error. The `true` in the fold ends the search in both cases.
    std::optional<Result<Variant>> decoded;
    ((std::variant_alternative_t<I, Variant>::kKind == kind &&
      (decoded.emplace(decodeAs<Variant, std::variant_alternative_t<I, Variant>>(body)), true)) ||
     ...);
    if (!decoded) return Error("no message is of kind " + std::to_string(kind));
    return std::move(*decoded);
}

template <typename Variant>
const char* nameOfAny(const Variant& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kName; }, message);
}

}  // namespace

Result<void> encode(const ToApp& message, std::vector<std::byte>& packet) { return encodeAny(message, packet); }
Result<void> encode(const ToDevice& message, std::vector<std::byte>& packet) { return encodeAny(message, packet); }

template <typename Message>
Result<Message> decode(std::span<const std::byte> packet) {
    // This has to come before packet[0] is read. A packet of one byte is fine: its body is empty,
    // which suits a message without fields.
    if (packet.empty()) return Error("an empty packet");
    return decodeKind<Message>(std::to_integer<std::uint8_t>(packet[0]), packet.subspan(1),
                               std::make_index_sequence<std::variant_size_v<Message>>());
}
// The template is defined in this file, so these two lines provide the versions that other files
// link to.
template Result<ToApp> decode<ToApp>(std::span<const std::byte>);
template Result<ToDevice> decode<ToDevice>(std::span<const std::byte>);

const char* nameOf(const ToApp& message) { return nameOfAny(message); }
const char* nameOf(const ToDevice& message) { return nameOfAny(message); }

}  // namespace kt8::wire
