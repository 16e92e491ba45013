#pragma once
// The root object: every platform object is reference counted and knows its runtime class.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/runtime/types.h"

class NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    static Class classObject();
    static NSObject* alloc();
    NSObject* init() { return this; }

    NSObject* retain();
    void release();
    // Hands the caller's reference to the innermost autorelease pool of this thread.
    NSObject* autorelease();
    std::uint32_t retainCount() const { return refCount_; }

    Class isa() const { return isa_; }
    virtual std::string description() const;
    // The number a property-list value stands for; values without one read as zero.
    virtual float floatValue() const { return 0.0f; }

    // Objects that live for the whole process (classes, literal strings) ignore reference counting.
    void makeImmortal() { immortal_ = true; }

    // What the weak references to this object share; it reads as gone from the moment the last
    // release begins, before any destructor runs. Made when the first weak reference is taken.
    struct Liveness {
        bool alive = true;
    };
    std::shared_ptr<const Liveness> liveness();

protected:
    friend NSObject* class_createInstance(Class cls);
    friend Class objc_allocateClassPair(Class superclass, const char* name);
    void setIsa(Class cls) { isa_ = cls; }

private:
    Class isa_ = nullptr;
    std::uint32_t refCount_ = 1;
    bool immortal_ = false;
    std::shared_ptr<Liveness> liveness_;
};

// Owning handle: retains on copy, releases on destruction. `adopt` takes over a +1 reference.
template <class T>
class [[nodiscard]] Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (ptr_) ptr_->retain();
    }
    Ref(const Ref& other) : Ref(other.ptr_) {}
    Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    ~Ref() { reset(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    static Ref adopt(T* object) {
        Ref r;
        r.ptr_ = object;
        return r;
    }

    void reset() {
        if (auto* p = std::exchange(ptr_, nullptr)) p->release();
    }
    // Hands this reference to the innermost autorelease pool, as a convenience constructor does
    // with what it makes: the object outlives the handle until the pool ends.
    T* autorelease() && {
        T* object = std::exchange(ptr_, nullptr);
        if (object) object->autorelease();
        return object;
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    operator T*() const { return ptr_; }

private:
    T* ptr_ = nullptr;
};

template <class T>
Ref<T> adopt(T* object) {
    return Ref<T>::adopt(object);
}

// A reference that does not keep its object: it reads as null once the object has gone, so a
// target, a delegate or a deferred call that outlives its object sees nothing rather than a
// dangling pointer. T may be a protocol (an interface class) as long as what it points to is an
// object; anything else is not remembered.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* pointer) {
        if (NSObject* object = asObject(pointer)) {
            pointer_ = pointer;
            liveness_ = object->liveness();
        }
    }

    T* get() const { return liveness_ && liveness_->alive ? pointer_ : nullptr; }
    // A strong reference for the time of a call that may end the object's life.
    Ref<T> lock() const requires std::is_base_of_v<NSObject, T> { return Ref<T>(get()); }
    explicit operator bool() const { return get() != nullptr; }

private:
    static NSObject* asObject(T* pointer) {
        if constexpr (std::is_base_of_v<NSObject, T>)
            return pointer;
        else
            return dynamic_cast<NSObject*>(pointer);
    }
    T* pointer_ = nullptr;
    std::shared_ptr<const NSObject::Liveness> liveness_;
};

// Objects autoreleased while a pool is the innermost one of its thread are released when it ends.
class NSAutoreleasePool {
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool();
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
};
