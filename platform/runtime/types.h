#pragma once
// The platform's scalar types in the data model this build was made for: the device's 32-bit
// builds have single-precision geometry and a signed-char BOOL, the 64-bit build double and bool.
#include <cstdint>

#ifndef KT8_DATA_MODEL
#error "KT8_DATA_MODEL must be 32 or 64"
#endif

#if KT8_DATA_MODEL == 64
using CGFloat = double;
using BOOL = bool;
using NSInteger = long;
using NSUInteger = unsigned long;
#elif KT8_DATA_MODEL == 32
using CGFloat = float;
using BOOL = signed char;
using NSInteger = int;
using NSUInteger = unsigned int;
#else
#error "KT8_DATA_MODEL must be 32 or 64"
#endif

inline constexpr BOOL YES = static_cast<BOOL>(1);
inline constexpr BOOL NO = static_cast<BOOL>(0);

class NSObject;
struct objc_class;
struct objc_selector;

using id = NSObject*;
using Class = objc_class*;
using SEL = const objc_selector*;
// An implementation is stored untyped; a send casts it to the signature the call site expects,
// which the runtime checks against the method's type encoding in builds with assertions.
using IMP = void (*)();

inline constexpr std::nullptr_t nil = nullptr;
