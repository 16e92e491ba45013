/*
 * Keeps immutable text, reads a leading number from it, holds a process-wide table of literals,
 * and formats in printf style. Formatting runs in two steps: formatText walks the format, copies
 * plain text and cuts out one conversion at a time, and formatOne prints the matching argument
 * through snprintf, or through description() for an object. Arguments arrive already widened to
 * the few kinds of FormatArgument, so length modifiers in the format are dropped.
 */
#include "platform/foundation/NSString.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <unordered_map>

KT8_OBJC_CLASS_IMPL(NSString, NSObject)

NSString* NSString::stringWithUTF8String(std::string_view text) {
    return adopt(alloc()->initWithUTF8String(text)).autorelease();
}

NSString* NSString::initWithUTF8String(std::string_view text) {
    text_.assign(text);
    return this;
}

float NSString::floatValue() const {
    const char* p = text_.c_str();
    const char* end = p + text_.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The sign is taken by hand because from_chars accepts no leading plus; "-12.5kg" is read as
    // 12.5 and then negated.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Only a digit or a point followed by one starts a number; "inf" and "nan" are text here.
    const bool startsNumber = p < end && (std::isdigit(static_cast<unsigned char>(*p)) ||
                                          (*p == '.' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1]))));
    if (!startsNumber) return 0.0f;
    double value = 0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports a number too small for a double as it does one too large; strtod
        // gives zero for the first and HUGE_VAL for the second. The C locale keeps "." the point.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        // Only the matched characters are copied, so "1e999abc" passes "1e999" to strtod_l and
        // ends as infinity.
        value = strtod_l(std::string(p, result.ptr).c_str(), nullptr, cLocale);
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    return static_cast<float>(negative ? -value : value);
}

NSString* operator""_ns(const char* text, std::size_t length) {
    static std::mutex lock;
    // Allocated and never freed, so literals stay usable while other statics are destroyed at
    // exit; equal texts share one object.
    static auto* literals = new std::unordered_map<std::string, NSString*>;
    std::lock_guard guard(lock);
    std::string key(text, length);
    auto found = literals->find(key);
    if (found != literals->end()) return found->second;
    NSString* s = NSString::alloc()->initWithUTF8String(key);
    s->makeImmortal();
    literals->emplace(std::move(key), s);
    return s;
}

namespace kt8 {

namespace {

// Prints one argument. `spec` ends in `conversion`, so text inserted at size() - 1 lands just
// before it: "%5d" becomes "%5lld". An argument of a kind the conversion cannot use is not passed
// to snprintf; a zero, a null pointer or "(null)" is printed in its place.
std::string formatOne(std::string spec, char conversion, const FormatArgument& argument) {
    char buffer[512];
    // The conversion is one we checked above, and its argument is cast to the matching type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    auto print = [&](auto value) {
        const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        if (n < 0) return std::string();
        const auto length = static_cast<std::size_t>(n);
        // snprintf returns the length without the terminator, so 511 characters still fit and 512
        // take the second pass at full size.
        if (length < sizeof buffer) return std::string(buffer, length);
        std::string whole(length, '\0');
        // The extra byte lets the terminator land on the string's own final null.
        std::snprintf(whole.data(), length + 1, spec.c_str(), value);
        return whole;
    };
#pragma GCC diagnostic pop
    switch (conversion) {
    case '@': {
        const auto* object = std::get_if<const NSObject*>(&argument);
        return object && *object ? (*object)->description() : std::string("(null)");
    }
    case 'd':
    case 'i':
    case 'c':
        spec.insert(spec.size() - 1, conversion == 'c' ? "" : "ll");
        if (auto* v = std::get_if<long long>(&argument))
            return conversion == 'c' ? print(static_cast<int>(*v)) : print(*v);
        if (auto* u = std::get_if<unsigned long long>(&argument)) return print(static_cast<long long>(*u));
        return print(0LL);
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        spec.insert(spec.size() - 1, "ll");
        if (auto* u = std::get_if<unsigned long long>(&argument)) return print(*u);
        if (auto* v = std::get_if<long long>(&argument)) return print(static_cast<unsigned long long>(*v));
        return print(0ULL);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (auto* d = std::get_if<double>(&argument)) return print(*d);
        return print(0.0);
    case 's':
        if (auto* s = std::get_if<const char*>(&argument); s && *s) return print(*s);
        return print("(null)");
    case 'p':
        if (auto* p = std::get_if<const void*>(&argument)) return print(*p);
        return print(static_cast<const void*>(nullptr));
    // An unknown conversion comes out as text, for example "%y", yet the caller still counts an
    // argument as used.
    default: return spec;
    }
}

}  // namespace

std::string formatText(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // Flags, width and precision are kept; length modifiers are replaced by the argument's own.
        std::string spec = "%";
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos)
            spec.push_back(format[j++]);
        while (j < format.size() && std::string_view("hlqLzjt").find(format[j]) != std::string_view::npos) ++j;
        // The format ended inside a conversion: the rest is copied as it stands, so "50%" keeps
        // its sign.
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const char conversion = format[j];
        spec.push_back(conversion);
        // Used once the arguments run out. A null object prints "(null)" for %@ and %s, and 0 for
        // %d.
        static const FormatArgument missing = static_cast<const NSObject*>(nullptr);
        out += formatOne(spec, conversion, next < arguments.size() ? arguments[next] : missing);
        ++next;
        i = j;
    }
    return out;
}

}  // namespace kt8
