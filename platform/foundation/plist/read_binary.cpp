/*
 * Decodes a binary property list into a value tree. Reading starts at the trailer in the last 32
 * bytes, whose sizes and counts are checked first because all later position arithmetic relies on
 * them. From the top object, each reference is looked up in the offset table, its marker is
 * decoded and its payload is bounds-checked before a type-specific method reads it; containers
 * recurse through the same path. The object budget, the payload total and the record of visited
 * containers are shared by the whole traversal and never reset, so a reader serves one file. Any
 * failure travels up as nullopt and discards the tree.
 */
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/plist/calendar.h"
#include "platform/foundation/plist/readers.h"
#include "platform/foundation/plist/unicode.h"

namespace plist::detail {
namespace {

constexpr std::string_view magic = "bplist00";
constexpr std::size_t trailerSize = 32;

// Object markers: the high nibble is the type, the low nibble a size or a small count.
enum Kind : std::uint8_t {
    Simple = 0x0,
    IntegerKind = 0x1,
    RealKind = 0x2,
    DateKind = 0x3,
    DataKind = 0x4,
    AsciiString = 0x5,
    Utf16String = 0x6,
    ArrayKind = 0xA,
    SetKind = 0xC,
    DictionaryKind = 0xD,
};

// Reads the object graph depth first from the top object. Every container may be reached
// only once: that rejects cycles, and files whose containers share children, which would
// otherwise expand exponentially. So work and memory stay linear in the file size.
class BinaryReader {
public:
    BinaryReader(std::span<const std::uint8_t> bytes, const Limits& limits) : bytes_(bytes), budget_(limits) {}

    std::optional<Value> read() {
        // The least possible file is 42 bytes: 8 of magic, one object byte, one offset table byte
        // and 32 of trailer. Without this the trailer subtraction below could wrap.
        if (bytes_.size() < magic.size() + trailerSize + 2) return std::nullopt;
        if (!std::equal(magic.begin(), magic.end(), bytes_.begin())) return std::nullopt;
        const std::size_t trailer = bytes_.size() - trailerSize;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
        const std::uint64_t topObject = bigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return std::nullopt;
        // The table must leave at least one object byte after the magic and must start no later
        // than the trailer.
        if (tableOffset < magic.size() + 1 || tableOffset > trailer) return std::nullopt;
        tableOffset_ = static_cast<std::size_t>(tableOffset);
        // Dividing avoids the overflow that multiplying a huge claimed count could cause. A
        // 20-byte table with 2-byte offsets has room for at most 10 objects. This also ties the
        // size of containerReached_ to the size of the file.
        if (objectCount == 0 || objectCount > (trailer - tableOffset_) / offsetSize_) return std::nullopt;
        objectCount_ = static_cast<std::size_t>(objectCount);
        if (topObject >= objectCount_) return std::nullopt;
        containerReached_.assign(objectCount_, false);
        return value(static_cast<std::size_t>(topObject), 0);
    }

private:
    // Where an object's payload lies; for sized objects `count` is the number of elements.
    struct Object {
        std::uint8_t kind;
        std::uint8_t info;
        std::size_t count;
        std::size_t payload;
    };

    // Does no bounds check: callers make sure the range lies in the file and that size is at most
    // 8. The bytes 01 02 give 258.
    std::uint64_t bigEndian(std::size_t position, std::size_t size) const {
        std::uint64_t result = 0;
        for (std::size_t i = 0; i < size; ++i) result = (result << 8) | bytes_[position + i];
        return result;
    }

    // Whether `size` bytes from `position` lie in the object area, before the offset table.
    bool fits(std::size_t position, std::uint64_t size) const {
        // Comparing with the space left cannot wrap, whereas position + size could when size comes
        // from the file.
        return position <= tableOffset_ && size <= tableOffset_ - position;
    }

    // The reference bytes themselves lie inside a payload that objectAt() has already checked;
    // what remains to check is that the number names an object in the table.
    std::optional<std::size_t> refAt(std::size_t position) const {
        const std::uint64_t ref = bigEndian(position, refSize_);
        if (ref >= objectCount_) return std::nullopt;
        return static_cast<std::size_t>(ref);
    }

    // Zero means the low nibble is not an element count. Such objects are returned by objectAt()
    // without a payload check, so their own readers must call fits().
    static std::size_t elementSize(std::uint8_t kind, std::size_t refSize) {
        switch (kind) {
        case DataKind:
        case AsciiString: return 1;
        case Utf16String: return 2;
        case ArrayKind:
        case SetKind: return refSize;
        case DictionaryKind: return 2 * refSize;
        default: return 0;
        }
    }

    std::optional<Object> objectAt(std::size_t ref) const {
        // ref is below objectCount_, and read() checked that this many entries fit before the
        // trailer, so the entry can be read without another check.
        const std::uint64_t offset = bigEndian(tableOffset_ + ref * offsetSize_, offsetSize_);
        if (offset < magic.size() || offset >= tableOffset_) return std::nullopt;
        // Marker 0x53 splits into kind 5 and info 3, an ASCII string of three characters. The
        // payload starts right after the marker.
        Object object{static_cast<std::uint8_t>(bytes_[offset] >> 4), static_cast<std::uint8_t>(bytes_[offset] & 0xF),
                      0, static_cast<std::size_t>(offset) + 1};
        const std::size_t size = elementSize(object.kind, refSize_);
        if (size == 0) return object;
        object.count = object.info;
        if (object.info == 0xF) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (!fits(object.payload, 1)) return std::nullopt;
            const std::uint8_t countMarker = bytes_[object.payload];
            // For a 20-character ASCII string the bytes are 5F 10 14: the low nibble of 0x10 gives
            // 1 << 0 = 1 count byte, which holds 20. The payload then moves on by two bytes, past
            // the count.
            const std::size_t countBytes = std::size_t{1} << (countMarker & 0xF);
            if ((countMarker >> 4) != IntegerKind || countBytes > 8 || !fits(object.payload + 1, countBytes)) {
                return std::nullopt;
            }
            const std::uint64_t count = bigEndian(object.payload + 1, countBytes);
            object.payload += 1 + countBytes;
            // Each element takes at least one byte, so a larger count cannot fit. Refusing it here
            // keeps the multiplication below from wrapping on a huge claimed count.
            if (count > tableOffset_) return std::nullopt;
            object.count = static_cast<std::size_t>(count);
        }
        if (!fits(object.payload, std::uint64_t{object.count} * size)) return std::nullopt;
        return object;
    }

    // Text and data are copied out of the file, and an object may be referenced many times,
    // so their total is held to the input size limit.
    bool takePayload(std::size_t bytes) {
        // With the default limit of 8 MiB, a 1 MiB string can be copied eight times; the ninth
        // reference to it fails the whole read.
        payloadBytes_ += bytes;
        return payloadBytes_ <= budget_.limits().maxInputBytes;
    }

    // depth is the number of containers around this object, 0 for the top one. The budget is
    // charged per visit, not per object in the file, so a scalar referenced ten times costs ten.
    std::optional<Value> value(std::size_t ref, std::size_t depth) {
        const auto object = objectAt(ref);
        if (!object || !budget_.takeObject()) return std::nullopt;
        switch (object->kind) {
        case Simple:
            if (object->info == 0x8) return Value(false);
            if (object->info == 0x9) return Value(true);
            return std::nullopt;
        case IntegerKind: return integer(*object);
        case RealKind: return real(*object);
        case DateKind: return date(*object);
        case DataKind: {
            if (!takePayload(object->count)) return std::nullopt;
            const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(object->payload);
            return Value(Data(begin, begin + static_cast<std::ptrdiff_t>(object->count)));
        }
        case AsciiString:
        case Utf16String: {
            auto text = string(*object);
            if (!text) return std::nullopt;
            return Value(std::move(*text));
        }
        case ArrayKind:
        case SetKind:
        case DictionaryKind: return container(ref, *object, depth + 1);
        default: return std::nullopt;
        }
    }

    std::optional<Value> integer(const Object& object) const {
        if (object.info > 4) return std::nullopt;
        const std::size_t size = std::size_t{1} << object.info;
        if (!fits(object.payload, size)) return std::nullopt;
        // One, two and four byte integers are unsigned, while eight byte ones are signed: a single
        // FF is 255, but eight of them are -1.
        if (size < 8) return Value(Integer::fromUnsigned(bigEndian(object.payload, size)));
        const std::uint64_t low = bigEndian(object.payload + size - 8, 8);
        if (size == 8) return Value(Integer(static_cast<std::int64_t>(low)));
        // Sixteen bytes hold a signed 128-bit number; only the 64-bit range is kept.
        const std::uint64_t high = bigEndian(object.payload, 8);
        // This is how values above INT64_MAX are stored: a zero upper half leaves the lower half
        // as a plain unsigned number.
        if (high == 0) return Value(Integer::fromUnsigned(low));
        // An upper half of all ones is sign extension only if the lower half is negative too. With
        // its top bit clear the number lies below INT64_MIN and is refused.
        if (high == std::numeric_limits<std::uint64_t>::max() && (low >> 63) != 0) {
            return Value(Integer(static_cast<std::int64_t>(low)));
        }
        return std::nullopt;
    }

    std::optional<Value> real(const Object& object) const {
        // info is the power of two of the byte size, so 2 is a float and 3 a double. Widening a
        // float to double loses nothing.
        if (object.info == 2 && fits(object.payload, 4)) {
            return Value(
                static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(object.payload, 4)))));
        }
        if (object.info == 3 && fits(object.payload, 8))
            return Value(std::bit_cast<double>(bigEndian(object.payload, 8)));
        return std::nullopt;
    }

    std::optional<Value> date(const Object& object) const {
        if (object.info != 3 || !fits(object.payload, 8)) return std::nullopt;
        const Date result{std::bit_cast<double>(bigEndian(object.payload, 8))};
        // Any eight bytes form some double, so the range has to be checked on the decoded value.
        if (!isWritableDate(result)) return std::nullopt;
        return Value(result);
    }

    std::optional<std::string> string(const Object& object) {
        // For UTF-16 the count is in code units, not bytes: a count of 3 covers 6 bytes.
        // objectAt() has already checked that this product fits.
        const std::size_t size = object.count * elementSize(object.kind, refSize_);
        if (!takePayload(size)) return std::nullopt;
        const auto payload = bytes_.subspan(object.payload, size);
        if (object.kind == Utf16String) return utf16BigEndianToUtf8(payload);
        for (const std::uint8_t byte : payload) {
            // Bytes from 0x80 up are not ASCII, and copied as they are they could break the UTF-8
            // that strings hold.
            if (byte >= 0x80) return std::nullopt;
        }
        return std::string(payload.begin(), payload.end());
    }

    // Keys skip the object budget, which counts only values, but string() still charges their
    // bytes to the payload total.
    std::optional<std::string> key(std::size_t ref) {
        const auto object = objectAt(ref);
        if (!object || (object->kind != AsciiString && object->kind != Utf16String)) return std::nullopt;
        return string(*object);
    }

    std::optional<Value> container(std::size_t ref, const Object& object, std::size_t depth) {
        // An array whose element refers back to the array itself fails here on the second visit.
        // That works because the flag is set before any child is read, and it stays set afterwards
        // so that siblings cannot share a container either.
        if (!budget_.allowsDepth(depth) || containerReached_[ref]) return std::nullopt;
        containerReached_[ref] = true;
        if (object.kind != DictionaryKind) {
            Array array;
            // The count was checked against the object area, so a short file cannot ask for a huge
            // reservation.
            array.reserve(object.count);
            for (std::size_t i = 0; i < object.count; ++i) {
                const auto child = refAt(object.payload + i * refSize_);
                auto element = child ? value(*child, depth) : std::nullopt;
                if (!element) return std::nullopt;
                array.push_back(std::move(*element));
            }
            return Value(std::move(array));
        }
        Dictionary dictionary;
        // All key references come first, then all value references in the same order. With three
        // pairs and 2-byte references the values start 6 bytes into the payload.
        const std::size_t valuesStart = object.payload + object.count * refSize_;
        for (std::size_t i = 0; i < object.count; ++i) {
            const auto keyRef = refAt(object.payload + i * refSize_);
            const auto valueRef = refAt(valuesStart + i * refSize_);
            auto name = keyRef ? key(*keyRef) : std::nullopt;
            auto element = valueRef ? value(*valueRef, depth) : std::nullopt;
            if (!name || !element) return std::nullopt;
            // emplace() inserts nothing when the key is already there, and that refuses the file.
            if (!dictionary.emplace(std::move(*name), std::move(*element)).second) return std::nullopt;
        }
        return Value(std::move(dictionary));
    }

    std::span<const std::uint8_t> bytes_;
    Budget budget_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::size_t objectCount_ = 0;
    std::size_t tableOffset_ = 0;
    // Indexed by object number, not by offset, and set for containers only.
    std::vector<bool> containerReached_;
    std::size_t payloadBytes_ = 0;
};

}  // namespace

// A new reader for each call, since its budget and visited flags cover one file.
std::optional<Value> readBinary(std::span<const std::uint8_t> bytes, const Limits& limits) {
    return BinaryReader(bytes, limits).read();
}

}  // namespace plist::detail
