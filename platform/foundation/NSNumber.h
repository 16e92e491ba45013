#pragma once
// Numbers, booleans, dates and raw bytes as property-list values.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/AtomicWrite.h"

#include "platform/runtime/runtime.h"

class NSString;

class NSNumber : public NSObject {
    KT8_OBJC_CLASS(NSNumber)
public:
    static NSNumber* numberWithFloat(float value);  // autoreleased
    static NSNumber* numberWithDouble(double value);
    static NSNumber* numberWithLongLong(long long value);
    static NSNumber* numberWithUnsignedLongLong(unsigned long long value);
    static NSNumber* numberWithBool(bool value);

    using Storage = std::variant<long long, unsigned long long, double, bool>;
    const Storage& storage() const { return value_; }
    bool isBoolean() const { return std::holds_alternative<bool>(value_); }
    bool isReal() const { return std::holds_alternative<double>(value_); }

    float floatValue() const override;
    double doubleValue() const;
    std::string description() const override;

private:
    static NSNumber* make(Storage value);
    Storage value_ = 0LL;
};

class NSDate : public NSObject {
    KT8_OBJC_CLASS(NSDate)
public:
    static NSDate* dateWithTimeIntervalSinceReferenceDate(double seconds);  // autoreleased
    double timeIntervalSinceReferenceDate() const { return seconds_; }

private:
    double seconds_ = 0;
};

class NSData : public NSObject {
    KT8_OBJC_CLASS(NSData)
public:
    static NSData* dataWithBytes(std::vector<std::uint8_t> bytes);  // autoreleased
    // The platform's own: bytes made only when they are wanted. Written to a file, they go there
    // a piece at a time as `make` hands them over, never held whole; asked for, they are made
    // whole once. `whyNotMade` is the reason a write gives when `make` fails, and the bytes are
    // then empty.
    static NSData* dataMadeWhenWanted(kt8::ByteMaker make, std::string whyNotMade);  // autoreleased
    const std::vector<std::uint8_t>& bytes() const;
    NSUInteger length() const { return static_cast<NSUInteger>(bytes().size()); }

    // Every write replaces the file whole (temporary file, then rename), whatever `atomically` says.
    BOOL writeToFile(const NSString* path, BOOL atomically) const;
    // The same write, saying why it failed. The apps call it, so it keeps their shape, an answer
    // and the reason through a pointer as NSError** gives it, rather than a Result.
    bool writeToFile(const NSString* path, std::string* error) const;

private:
    mutable std::vector<std::uint8_t> bytes_;
    // Until the bytes are made.
    mutable kt8::ByteMaker make_;
    std::string whyNotMade_;
};
