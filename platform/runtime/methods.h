#pragma once
// Registers member functions of a C++ class as runtime methods, so the platform can send them by
// selector (target–action, delegate calls) and libraries can hook them.
#include "platform/runtime/runtime.h"

template <auto Member>
struct KT8MethodTrampoline;

template <class C, class R, class... A, R (C::*Member)(A...)>
struct KT8MethodTrampoline<Member> {
    static R call(id self, SEL, A... args) { return (static_cast<C*>(self)->*Member)(args...); }
    static const std::string& encoding() { return methodEncodingOf<R, id, SEL, A...>(); }
};

template <class C, class R, class... A, R (C::*Member)(A...) const>
struct KT8MethodTrampoline<Member> {
    static R call(id self, SEL, A... args) { return (static_cast<const C*>(self)->*Member)(args...); }
    static const std::string& encoding() { return methodEncodingOf<R, id, SEL, A...>(); }
};

template <auto Member>
BOOL kt8_addMemberMethod(Class cls, const char* selector) {
    using T = KT8MethodTrampoline<Member>;
    return class_addMethod(cls, sel_registerName(selector), kt8_imp(&T::call), T::encoding().c_str());
}

// In a class's .cpp, after KT8_OBJC_CLASS_IMPL: the member becomes the method `selector`.
#define KT8_OBJC_METHOD(Class_, member, selector)                              \
    namespace {                                                                \
    [[maybe_unused]] const BOOL kt8_method_##Class_##_##member =               \
        kt8_addMemberMethod<&Class_::member>(Class_::classObject(), selector); \
    }
