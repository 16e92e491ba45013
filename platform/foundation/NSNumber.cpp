/*
 * Builds autoreleased number, date and byte objects whose contents the factories set right after
 * allocation. A number keeps the type it was made with in a variant, which its conversions and its
 * description visit. Byte data either holds its bytes from the start or holds a maker, and whether
 * the maker is still set decides which path bytes() and the file write take.
 */
#include "platform/foundation/NSNumber.h"

#include <charconv>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/NSString.h"

KT8_OBJC_CLASS_IMPL(NSNumber, NSObject)
KT8_OBJC_CLASS_IMPL(NSDate, NSObject)
KT8_OBJC_CLASS_IMPL(NSData, NSObject)

NSNumber* NSNumber::make(Storage value) {
    Ref<NSNumber> n = adopt(alloc());
    n->value_ = value;
    return std::move(n).autorelease();
}

// The widened value is what description() prints: 0.1f comes out as 0.10000000149011612.
NSNumber* NSNumber::numberWithFloat(float value) { return make(static_cast<double>(value)); }
NSNumber* NSNumber::numberWithDouble(double value) { return make(value); }
NSNumber* NSNumber::numberWithLongLong(long long value) { return make(value); }
NSNumber* NSNumber::numberWithUnsignedLongLong(unsigned long long value) { return make(value); }
NSNumber* NSNumber::numberWithBool(bool value) { return make(value); }

double NSNumber::doubleValue() const {
    return std::visit([](auto v) { return static_cast<double>(v); }, value_);
}

float NSNumber::floatValue() const {
    return std::visit([](auto v) { return static_cast<float>(v); }, value_);
}

std::string NSNumber::description() const {
    // The result needs no check for overflow: the longest integer takes 20 characters and the
    // longest double in shortest form 24.
    char buffer[64];
    auto result = std::visit(
        [&](auto v) {
            // to_chars takes no bool, so true prints as 1 and false as 0.
            if constexpr (std::is_same_v<decltype(v), bool>)
                return std::to_chars(buffer, buffer + sizeof buffer, int(v));
            else
                return std::to_chars(buffer, buffer + sizeof buffer, v);
        },
        value_);
    return std::string(buffer, result.ptr);
}

NSDate* NSDate::dateWithTimeIntervalSinceReferenceDate(double seconds) {
    Ref<NSDate> d = adopt(alloc());
    d->seconds_ = seconds;
    return std::move(d).autorelease();
}

NSData* NSData::dataWithBytes(std::vector<std::uint8_t> bytes) {
    Ref<NSData> d = adopt(alloc());
    d->bytes_ = std::move(bytes);
    return std::move(d).autorelease();
}

NSData* NSData::dataMadeWhenWanted(kt8::ByteMaker make, std::string whyNotMade) {
    Ref<NSData> d = adopt(alloc());
    d->make_ = std::move(make);
    d->whyNotMade_ = std::move(whyNotMade);
    return std::move(d).autorelease();
}

const std::vector<std::uint8_t>& NSData::bytes() const {
    if (make_) {
        std::vector<std::uint8_t> made;
        if (make_([&](std::span<const std::uint8_t> piece) {
                made.insert(made.end(), piece.begin(), piece.end());
                return true;
            }))
            bytes_ = std::move(made);
        // Cleared after a failure too, so the maker runs at most once here and later calls return
        // bytes_ as it stands.
        make_ = nullptr;
    }
    return bytes_;
}

bool NSData::writeToFile(const NSString* path, std::string* error) const {
    if (!path) {
        if (error) *error = "no file was named";
        return false;
    }
    // The maker is not cleared here, so a further write runs it again unless bytes() was called in
    // between.
    const kt8::Result<void> written = make_ ? kt8::atomicWriteDeviceFile(path->string(), make_, whyNotMade_)
                                            : kt8::atomicWriteDeviceFile(path->string(), bytes_);
    if (!written && error) *error = written.error();
    return static_cast<bool>(written);
}

BOOL NSData::writeToFile(const NSString* path, BOOL) const {
    // The typed null picks the std::string* overload, which does the write.
    return writeToFile(path, static_cast<std::string*>(nullptr)) ? YES : NO;
}
