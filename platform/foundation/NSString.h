#pragma once
// Immutable UTF-8 strings, with the platform's printf-style formatting where "%@" takes an object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/runtime/runtime.h"

class NSString : public NSObject {
    KT8_OBJC_CLASS(NSString)
public:
    static NSString* stringWithUTF8String(std::string_view text);  // autoreleased
    NSString* initWithUTF8String(std::string_view text);

    const char* UTF8String() const { return text_.c_str(); }
    const std::string& string() const { return text_; }
    NSUInteger length() const { return static_cast<NSUInteger>(text_.size()); }
    bool isEqualToString(const NSString* other) const { return other && other->text_ == text_; }

    std::string description() const override { return text_; }
    // The leading decimal number: white space skipped, trailing text ignored, none gives 0.
    float floatValue() const override;

    template <class... Args>
    static NSString* stringWithFormat(const NSString* format, Args... args);

private:
    std::string text_;
};

// A string that lives for the whole process, as a literal in code does.
NSString* operator""_ns(const char* text, std::size_t length);

namespace kt8 {
using FormatArgument = std::variant<long long, unsigned long long, double, const char*, const NSObject*, const void*>;

template <class T>
FormatArgument formatArgument(T value) {
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<NSObject, std::remove_cv_t<std::remove_pointer_t<T>>>)
        return static_cast<const NSObject*>(value);
    else if constexpr (std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>)
        return static_cast<const char*>(value);
    else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return static_cast<const void*>(value);
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(value);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return static_cast<long long>(value);
    else
        return static_cast<unsigned long long>(value);
}

// Formats with the C conventions; "%@" prints an object's description, "(null)" for nil.
std::string formatText(std::string_view format, const std::vector<FormatArgument>& arguments);
}  // namespace kt8

template <class... Args>
NSString* NSString::stringWithFormat(const NSString* format, Args... args) {
    return stringWithUTF8String(
        kt8::formatText(format ? format->string() : std::string(), {kt8::formatArgument(args)...}));
}
