/*
 * Keeps the process-wide tables of selectors and classes and finds the method a message runs.
 * Selector names are interned, so tables and caches compare selectors by address. Classes are made
 * in pairs with their metaclass, then registered by name; methods go into a class's own table, and
 * a lookup climbs the superclass chain and stores what it finds in the cache of the class it
 * started from. Adding or replacing a method, or registering a class, advances the epoch, which
 * makes caches filled earlier start over.
 */
#include "platform/runtime/runtime_internal.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

std::atomic<std::uint64_t> kt8MethodTableEpoch{1};

struct objc_selector {
    std::string name;
};

using kt8::classData;

namespace {

struct Registry {
    // Recursive because functions holding it call others that take it again, as kt8_registerClass
    // does with objc_getClass and objc_allocateClassPair.
    std::recursive_mutex lock;
    // Each key views the name inside its own selector, which stays at one heap address when the
    // map rehashes.
    std::unordered_map<std::string_view, std::unique_ptr<objc_selector>> selectors;
    std::unordered_map<std::string, Class> classesByName;
    std::deque<std::unique_ptr<kt8::ClassData>> classes;  // classes live as long as the process
    std::unordered_set<std::string> loggedMismatches;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: classes outlive every static object
    return *r;
}

std::atomic<bool> signatureMismatchIsFatal{false};
std::atomic<void (*)(const std::string&)> runtimeLogSink{nullptr};

void logLine(const std::string& line) {
    if (auto* sink = runtimeLogSink.load()) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// "-[Class selector]" for a message to an instance, "+[Class selector]" for one to a class.
std::string methodName(id receiver, SEL sel) {
    const Class cls = object_getClass(receiver);
    return std::string(class_isMetaClass(cls) ? "+[" : "-[") + class_getName(cls) + " " + sel_getName(sel) + "]";
}

void invalidateCaches() { kt8MethodTableEpoch.fetch_add(1, std::memory_order_relaxed); }

Class newClassObject(const char* name, Class superclass, bool meta) {
    auto cls = std::make_unique<kt8::ClassData>();
    cls->name = name;
    cls->superclass = superclass;
    cls->isMetaclass = meta;
    cls->makeImmortal();
    Class raw = cls.get();
    registry().classes.push_back(std::move(cls));
    return raw;
}

}  // namespace

// Open addressing with linear probing. The size starts at 8 and doubles, so it stays a power of
// two and `mask` can stand in for a modulo. A stale epoch drops the old entries first.
void MethodCache::insert(SEL sel, const objc_method* method) {
    const std::uint64_t now = kt8MethodTableEpoch.load(std::memory_order_relaxed);
    if (epoch != now) {
        entries.assign(8, Entry{});
        mask = entries.size() - 1;
        count = 0;
        epoch = now;
    }
    // Growing at three quarters full keeps empty slots, which end the probe loop below. With 8
    // slots, an insert that finds six taken gives 28 > 24 and moves to 16 slots.
    if ((count + 1) * 4 > entries.size() * 3) {
        std::vector<Entry> old;
        old.swap(entries);
        entries.assign(old.size() * 2, Entry{});
        mask = entries.size() - 1;
        count = 0;
        for (const Entry& e : old)
            if (e.sel) insert(e.sel, e.method);
    }
    // The low bits of an aligned address hardly vary, so they are shifted out to spread selectors
    // over the slots.
    std::size_t i = (reinterpret_cast<std::uintptr_t>(sel) >> 3) & mask;
    while (entries[i].sel && entries[i].sel != sel) i = (i + 1) & mask;
    if (!entries[i].sel) ++count;
    entries[i] = Entry{sel, method};
}

// Drops frame offsets and leading qualifiers but copies what stands inside braces unchanged:
// "Vv24@0:8@16" becomes "v@:@". Null gives an empty string.
std::string normalizedEncoding(const char* types) {
    std::string out;
    if (!types) return out;
    static constexpr std::string_view qualifiers = "rnNoORV";
    int depth = 0;
    bool typeStart = true;
    for (const char* p = types; *p; ++p) {
        const char c = *p;
        if (depth == 0 && std::isdigit(static_cast<unsigned char>(c))) continue;
        if (depth == 0 && typeStart && qualifiers.find(c) != std::string_view::npos) continue;
        out.push_back(c);
        if (c == '{') ++depth;
        if (c == '}') --depth;
        // The character after '^' continues the same type, so a qualifier there is kept: "r^v"
        // becomes "^v", while "^rv" stays as it is.
        typeStart = depth == 0 && c != '^';
    }
    return out;
}

// Equal names answer the same pointer for the life of the process. The name must not be null.
SEL sel_registerName(const char* name) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = r.selectors.find(name);
    if (found != r.selectors.end()) return found->second.get();
    auto sel = std::make_unique<objc_selector>(objc_selector{name});
    SEL raw = sel.get();
    r.selectors.emplace(std::string_view(sel->name), std::move(sel));
    return raw;
}

const char* sel_getName(SEL sel) { return sel ? sel->name.c_str() : "<null selector>"; }

Class objc_getClass(const char* name) {
    if (!name) return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = r.classesByName.find(name);
    return found == r.classesByName.end() ? nullptr : found->second;
}

Class object_getClass(id object) { return object ? object->isa() : nullptr; }
const char* class_getName(Class cls) { return cls ? classData(cls)->name.c_str() : "nil"; }
Class class_getSuperclass(Class cls) { return cls ? classData(cls)->superclass : nullptr; }
BOOL class_isMetaClass(Class cls) { return cls && classData(cls)->isMetaclass ? YES : NO; }

Class objc_allocateClassPair(Class superclass, const char* name) {
    if (!name || objc_getClass(name)) return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // The metaclass chain mirrors the class chain; the root metaclass inherits from the root
    // class, so class objects answer the root's instance methods.
    Class rootMeta = superclass;
    while (rootMeta && classData(rootMeta)->superclass) rootMeta = classData(rootMeta)->superclass;
    Class metaSuper = superclass ? object_getClass(superclass) : nullptr;
    Class meta = newClassObject(name, metaSuper, true);
    Class cls = newClassObject(name, superclass, false);
    if (!superclass) classData(meta)->superclass = cls;
    cls->setIsa(meta);
    // At this point `rootMeta` holds the root class, so its isa is the root metaclass, which
    // becomes the isa of each metaclass below it. A root's own metaclass is its own class.
    meta->setIsa(rootMeta ? object_getClass(rootMeta) : meta);
    // A subclass made at run time has no C++ type of its own, so it builds its superclass's C++
    // object; class_createInstance then sets the isa to the subclass.
    if (superclass) classData(cls)->factory = classData(superclass)->factory;
    return cls;
}

void objc_registerClassPair(Class cls) {
    if (!cls) return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // If the name has been taken since allocation, emplace leaves the earlier class in place.
    r.classesByName.emplace(classData(cls)->name, cls);
    invalidateCaches();
}

// The lock spans both the check and the registration, so two threads asking for one name get the
// same class. When the class exists already, the factory passed in is ignored.
Class kt8_registerClass(const char* name, Class superclass, InstanceFactory factory) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (Class existing = objc_getClass(name)) return existing;
    Class cls = objc_allocateClassPair(superclass, name);
    classData(cls)->factory = std::move(factory);
    objc_registerClassPair(cls);
    return cls;
}

BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types) {
    if (!cls || !name || !imp) return NO;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Looks at this class's own table alone: an inherited method does not block the add, and the
    // new one overrides it.
    if (classData(cls)->methods.count(name)) return NO;
    // Each method has its own allocation, so Method pointers and cache entries stay valid as the
    // table grows.
    classData(cls)->methods.emplace(name, std::make_unique<objc_method>(objc_method{name, imp, types ? types : ""}));
    invalidateCaches();
    return YES;
}

// Answers the implementation replaced, for a hook to call on to. Null means the class itself had
// none, even if a superclass does; the method is then added here and the superclass is left alone.
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types) {
    if (!cls || !name || !imp) return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = classData(cls)->methods.find(name);
    if (found == classData(cls)->methods.end()) {
        class_addMethod(cls, name, imp, types);
        return nullptr;
    }
    IMP old = found->second->imp;
    // Changed in place, so Method pointers already handed out see the new implementation. The
    // stored encoding stays and `types` goes unused on this path.
    found->second->imp = imp;
    invalidateCaches();
    return old;
}

const objc_method* kt8_findMethod(Class cls, SEL sel) {
    if (const objc_method* cached = classData(cls)->cache.find(sel)) return cached;
    return kt8_lookUpMethod(cls, sel);
}

const objc_method* kt8_lookUpMethod(Class cls, SEL sel) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (Class c = cls; c; c = classData(c)->superclass) {
        auto found = classData(c)->methods.find(sel);
        if (found != classData(c)->methods.end()) {
            // Cached under the class the search began from, so an inherited method is found next
            // time without the climb. A failed search is not cached and climbs the whole chain
            // each time.
            classData(cls)->cache.insert(sel, found->second.get());
            return found->second.get();
        }
    }
    return nullptr;
}

Method class_getInstanceMethod(Class cls, SEL name) {
    return cls ? const_cast<Method>(kt8_lookUpMethod(cls, name)) : nullptr;
}

Method class_getClassMethod(Class cls, SEL name) {
    // Class methods are the instance methods of the metaclass.
    return cls ? class_getInstanceMethod(object_getClass(cls), name) : nullptr;
}

IMP class_getMethodImplementation(Class cls, SEL name) {
    Method m = class_getInstanceMethod(cls, name);
    return method_getImplementation(m);
}

BOOL class_respondsToSelector(Class cls, SEL name) { return class_getInstanceMethod(cls, name) ? YES : NO; }
const char* method_getTypeEncoding(const objc_method* method) { return method ? method->types.c_str() : nullptr; }
IMP method_getImplementation(const objc_method* method) { return method ? method->imp : nullptr; }

NSObject* class_createInstance(Class cls) {
    if (!cls || classData(cls)->isMetaclass || !classData(cls)->factory) return nullptr;
    // The caller owns the one reference the new object starts with. The factory must not return
    // null, since the isa is set on its result straight away.
    NSObject* object = classData(cls)->factory();
    object->setIsa(cls);
    return object;
}

void kt8_unrecognizedSelector(id receiver, SEL sel) {
    throw std::invalid_argument(methodName(receiver, sel) + ": unrecognized selector sent to " +
                                (class_isMetaClass(object_getClass(receiver)) ? "class" : "instance"));
}

bool kt8::setSignatureMismatchIsFatal(bool fatal) { return signatureMismatchIsFatal.exchange(fatal); }
void kt8::setRuntimeLogSink(void (*sink)(const std::string& line)) { runtimeLogSink.store(sink); }

void kt8_signatureMismatch(id receiver, SEL sel, const objc_method* method, const std::string& expected) {
    const std::string mismatch =
        methodName(receiver, sel) + " is \"" + method->types + "\" but was sent as \"" + expected + "\"";
    // Comes before the duplicate check, so in fatal mode a repeated mismatch throws each time.
    if (signatureMismatchIsFatal.load()) throw std::logic_error(mismatch);
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        // The whole message is the key: the same selector sent with a different signature, or to
        // another class, gets a line of its own.
        if (!r.loggedMismatches.insert(mismatch).second) return;
    }
    // Logged after the lock is released, so a slow sink does not hold up other threads' lookups.
    logLine(mismatch + ": the method was not run and the send answers zero");
}
