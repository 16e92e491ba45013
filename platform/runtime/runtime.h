#pragma once
// The object runtime: classes by name with metaclasses, method tables keyed by selector with type
// encodings, and message send with inheritance and a per-class lookup cache.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/runtime/encoding.h"
#include "platform/runtime/object.h"

// A class is an object too: messages go to it and its class is its metaclass. What it holds is
// the runtime's own business.
struct objc_class : NSObject {};

struct objc_method;
using Method = objc_method*;

using InstanceFactory = std::function<NSObject*()>;

SEL sel_registerName(const char* name);
const char* sel_getName(SEL sel);

Class objc_getClass(const char* name);
Class object_getClass(id object);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
BOOL class_isMetaClass(Class cls);

// A new class (with its metaclass) below `superclass`; not findable by name until registered.
Class objc_allocateClassPair(Class superclass, const char* name);
void objc_registerClassPair(Class cls);
// Registers a class whose instances are made by C++ code; answers the class already registered
// under that name if there is one.
Class kt8_registerClass(const char* name, Class superclass, InstanceFactory factory);

BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types);
Method class_getInstanceMethod(Class cls, SEL name);
Method class_getClassMethod(Class cls, SEL name);
IMP class_getMethodImplementation(Class cls, SEL name);
BOOL class_respondsToSelector(Class cls, SEL name);
const char* method_getTypeEncoding(const objc_method* method);
IMP method_getImplementation(const objc_method* method);
NSObject* class_createInstance(Class cls);

// The method a send of `sel` to an instance of `cls` runs, or null; the class's cache answers
// first.
const objc_method* kt8_findMethod(Class cls, SEL sel);

[[noreturn]] void kt8_unrecognizedSelector(id receiver, SEL sel);

namespace kt8 {
// A typed send whose call site's signature is not the method's type encoding (another library's
// method of the same name, say) would pass and read its values wrongly. In a program it runs no
// method: it logs one line naming the class, the selector and both encodings (once per process
// for each such combination) and answers zero, as a message to nil does, so that a host app is
// never brought down by it. A test may make it fatal instead, to fail at the faulty send; this
// answers whether it was fatal before.
bool setSignatureMismatchIsFatal(bool fatal);

// Where the runtime logs; the system log puts itself here when it is loaded, and until then lines
// go to standard error.
void setRuntimeLogSink(void (*sink)(const std::string& line));
}  // namespace kt8

// Throws std::logic_error when mismatches are fatal; otherwise logs the mismatch and returns.
void kt8_signatureMismatch(id receiver, SEL sel, const objc_method* method, const std::string& expected);

#if !defined(NDEBUG)
#define KT8_CHECK_SIGNATURES 1
#else
#define KT8_CHECK_SIGNATURES 0
#endif

// What a send that runs no method answers: zero, or nothing.
template <class R>
R kt8_zeroAnswer() {
    if constexpr (std::is_void_v<R>)
        return;
    else
        return R{};
}

// A typed message send. A message to nil does nothing and answers zero.
template <class R = id, class... Args>
R objc_msgSend(id self, SEL op, Args... args) {
    if (!self) return kt8_zeroAnswer<R>();
    const objc_method* method = kt8_findMethod(self->isa(), op);
    if (!method) kt8_unrecognizedSelector(self, op);
#if KT8_CHECK_SIGNATURES
    const std::string& expected = methodEncodingOf<R, id, SEL, Args...>();
    if (normalizedEncoding(method_getTypeEncoding(method)) != expected) {
        kt8_signatureMismatch(self, op, method, expected);
        return kt8_zeroAnswer<R>();
    }
#endif
    using Fn = R (*)(id, SEL, Args...);
    return reinterpret_cast<Fn>(method_getImplementation(method))(self, op, args...);
}

// Calls an implementation the caller already holds (a saved one) with its own signature.
template <class R, class... Args>
R kt8_callIMP(IMP imp, id self, SEL op, Args... args) {
    using Fn = R (*)(id, SEL, Args...);
    return reinterpret_cast<Fn>(imp)(self, op, args...);
}

template <class Fn>
IMP kt8_imp(Fn* function) {
    return reinterpret_cast<IMP>(function);
}

// Declares the runtime class of a C++ platform class and its two-phase creation.
#define KT8_OBJC_CLASS(Name)                                                                 \
public:                                                                                      \
    static Class classObject();                                                              \
    static Name* alloc() { return static_cast<Name*>(class_createInstance(classObject())); } \
                                                                                             \
private:

// Defines it; the class is registered when the library holding it is loaded.
#define KT8_OBJC_CLASS_IMPL(Name, Super)                                                            \
    Class Name::classObject() {                                                                     \
        static const Class cls =                                                                    \
            kt8_registerClass(#Name, Super::classObject(), []() -> NSObject* { return new Name; }); \
        return cls;                                                                                 \
    }                                                                                               \
    namespace {                                                                                     \
    [[maybe_unused]] const Class kt8_registered_##Name = Name::classObject();                       \
    }
