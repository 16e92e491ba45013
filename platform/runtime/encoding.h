#pragma once
// Type encodings: the platform's method-signature strings, derived from C++ types so that a typed
// message send can be checked against the encoding the method was registered with.
#include <string>
#include <type_traits>

#include "platform/runtime/types.h"

template <class T, class Enable = void>
struct ObjCEncoding;  // no encoding: such a type cannot cross a message send

#define KT8_SCALAR_ENCODING(Type, Code)             \
    template <>                                     \
    struct ObjCEncoding<Type> {                     \
        static std::string value() { return Code; } \
    }

KT8_SCALAR_ENCODING(void, "v");
KT8_SCALAR_ENCODING(signed char, "c");
KT8_SCALAR_ENCODING(char, "c");
KT8_SCALAR_ENCODING(unsigned char, "C");
KT8_SCALAR_ENCODING(bool, "B");
KT8_SCALAR_ENCODING(short, "s");
KT8_SCALAR_ENCODING(unsigned short, "S");
KT8_SCALAR_ENCODING(int, "i");
KT8_SCALAR_ENCODING(unsigned int, "I");
KT8_SCALAR_ENCODING(long, sizeof(long) == 8 ? "q" : "l");
KT8_SCALAR_ENCODING(unsigned long, sizeof(long) == 8 ? "Q" : "L");
KT8_SCALAR_ENCODING(long long, "q");
KT8_SCALAR_ENCODING(unsigned long long, "Q");
KT8_SCALAR_ENCODING(float, "f");
KT8_SCALAR_ENCODING(double, "d");
KT8_SCALAR_ENCODING(SEL, ":");
KT8_SCALAR_ENCODING(Class, "#");
KT8_SCALAR_ENCODING(const char*, "*");
#undef KT8_SCALAR_ENCODING

// Every object pointer is "@", whatever its static class.
template <class T>
struct ObjCEncoding<T*, std::enable_if_t<std::is_base_of_v<NSObject, T> && !std::is_same_v<T, objc_class>>> {
    static std::string value() { return "@"; }
};

template <class R, class... Args>
const std::string& methodEncodingOf() {
    static const std::string encoding = (ObjCEncoding<R>::value() + ... + ObjCEncoding<Args>::value());
    return encoding;
}

// Offsets and qualifiers (const, in, out, ...) do not change what a call passes.
std::string normalizedEncoding(const char* types);
