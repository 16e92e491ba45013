#pragma once
// The runtime's own layout of classes and methods, for the runtime and the hooking service: what
// a class holds, how its lookup cache works and when that cache goes stale. Apps and hook
// libraries reach all of it through the calls in runtime.h.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/runtime.h"

struct objc_method {
    SEL name;
    IMP imp;
    std::string types;
};

// Bumped by every change that can alter a lookup, so stale caches notice at their next probe.
extern std::atomic<std::uint64_t> kt8MethodTableEpoch;

struct MethodCache {
    struct Entry {
        SEL sel = nullptr;
        const objc_method* method = nullptr;
    };
    std::vector<Entry> entries;
    std::size_t mask = 0;
    std::size_t count = 0;
    std::uint64_t epoch = 0;  // 0 never matches: an empty cache is always stale

    const objc_method* find(SEL sel) const {
        if (epoch != kt8MethodTableEpoch.load(std::memory_order_relaxed)) return nullptr;
        for (std::size_t i = (reinterpret_cast<std::uintptr_t>(sel) >> 3) & mask;; i = (i + 1) & mask) {
            const Entry& e = entries[i];
            if (e.sel == sel) return e.method;
            if (!e.sel) return nullptr;
        }
    }
    void insert(SEL sel, const objc_method* method);
};

namespace kt8 {

// What a class object holds. The runtime makes every class as one of these.
struct ClassData : objc_class {
    std::string name;
    Class superclass = nullptr;
    bool isMetaclass = false;
    InstanceFactory factory;  // set on classes that C++ code can instantiate
    std::unordered_map<SEL, std::unique_ptr<objc_method>> methods;
    mutable MethodCache cache;

    std::string description() const override { return name; }
};

inline ClassData* classData(Class cls) { return static_cast<ClassData*>(cls); }

}  // namespace kt8

// The method a send of `sel` to an instance of `cls` runs, or null, found in the method tables
// and then kept in `cls`'s cache.
const objc_method* kt8_lookUpMethod(Class cls, SEL sel);
