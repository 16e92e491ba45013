/*
 * Counts references and puts off releases. Autorelease passes the caller's reference, without a
 * retain, to the innermost pool of the thread or, with no pool, to a per-thread list; ending a
 * pool releases each entry once. Pools nest as a stack, so they must end in the reverse order of
 * their making, on the thread that made them.
 */
#include "platform/runtime/object.h"

#include <vector>

#include "platform/runtime/runtime.h"

namespace {

thread_local std::vector<std::vector<NSObject*>> poolStack;

// Objects autoreleased with no pool in place are released when their thread ends.
struct ThreadPool {
    std::vector<NSObject*> objects;
    ~ThreadPool() {
        for (NSObject* object : objects) object->release();
    }
};
thread_local ThreadPool threadPool;

}  // namespace

Class NSObject::classObject() {
    static const Class cls = kt8_registerClass("NSObject", nullptr, []() -> NSObject* { return new NSObject; });
    return cls;
}

namespace {
[[maybe_unused]] const Class registeredNSObject = NSObject::classObject();
}

NSObject* NSObject::alloc() { return class_createInstance(classObject()); }

NSObject* NSObject::retain() {
    if (!immortal_) ++refCount_;
    return this;
}

void NSObject::release() {
    if (immortal_) return;
    if (--refCount_ != 0) return;
    if (liveness_) liveness_->alive = false;
    delete this;
}

std::shared_ptr<const NSObject::Liveness> NSObject::liveness() {
    if (!liveness_) liveness_ = std::make_shared<Liveness>();
    return liveness_;
}

NSObject* NSObject::autorelease() {
    if (immortal_) return this;
    if (poolStack.empty())
        threadPool.objects.push_back(this);
    else
        poolStack.back().push_back(this);
    return this;
}

std::string NSObject::description() const { return "<" + std::string(isa_ ? class_getName(isa_) : "?") + ">"; }

NSAutoreleasePool::NSAutoreleasePool() { poolStack.emplace_back(); }

NSAutoreleasePool::~NSAutoreleasePool() {
    // Releasing may autorelease further objects into this same pool; drain until it stays empty.
    while (!poolStack.back().empty()) {
        // A release below can push onto this pool, so the batch is swapped out first; looping over
        // the pool's own vector would leave invalid iterators once it grew.
        std::vector<NSObject*> objects;
        objects.swap(poolStack.back());
        for (NSObject* object : objects) object->release();
    }
    poolStack.pop_back();
}
