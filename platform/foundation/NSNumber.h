#pragma once
// Numbers, booleans, dates and raw bytes as property-list values.
#include <cstdint>
#include <variant>
#include <vector>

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
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    NSUInteger length() const { return static_cast<NSUInteger>(bytes_.size()); }

    // Every write replaces the file whole (temporary file, then rename), whatever `atomically` says.
    BOOL writeToFile(const NSString* path, BOOL atomically) const;
    // The same write, saying why it failed.
    bool writeToFile(const NSString* path, std::string* error) const;

private:
    std::vector<std::uint8_t> bytes_;
};
