/*
 * Holds objects by reference in arrays and string-keyed dictionaries and moves dictionaries to and
 * from property-list files. Loading reads a whole object tree and takes over its top-level
 * entries; saving converts the dictionary to property-list values, then to XML, and hands that to
 * an atomic device write. The mutable class adds only changes to the same storage_ and shares the
 * reading and writing.
 */
#include "platform/foundation/NSDictionary.h"

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/PropertyListObjects.h"
#include "platform/foundation/plist/plist.h"

KT8_OBJC_CLASS_IMPL(NSArray, NSObject)
KT8_OBJC_CLASS_IMPL(NSDictionary, NSObject)
KT8_OBJC_CLASS_IMPL(NSMutableDictionary, NSDictionary)

NSArray* NSArray::arrayWithObjects(std::vector<Ref<NSObject>> objects) {
    Ref<NSArray> array = adopt(alloc());
    array->objects_ = std::move(objects);
    return std::move(array).autorelease();
}

NSDictionary* NSDictionary::dictionaryWithContentsOfFile(const NSString* path) {
    return adopt(alloc()->initWithContentsOfFile(path)).autorelease();
}

NSDictionary* NSDictionary::initWithContentsOfFile(const NSString* path) {
    // Objects autoreleased while the file is read go when this pool ends, at the return.
    NSAutoreleasePool pool;
    const auto* loaded = path ? dynamic_cast<const NSDictionary*>(kt8::readPropertyListFile(path->string())) : nullptr;
    if (!loaded) {
        // The caller gets null in place of this object, so the reference from alloc has to be
        // dropped here or it would leak.
        release();
        return nullptr;
    }
    // The copied references keep the values alive after the loaded dictionary goes with the pool;
    // the values themselves are shared, not copied.
    storage_ = loaded->storage_;
    return this;
}

// The pointer is borrowed from storage_: replacing or removing the key may end the object unless
// the caller retains it.
NSObject* NSDictionary::objectForKey(const NSString* key) const {
    if (!key) return nullptr;
    auto found = storage_.find(key->string());
    return found == storage_.end() ? nullptr : found->second.get();
}

bool NSDictionary::writeToFile(const NSString* path, std::string* error) const {
    if (!path) {
        if (error) *error = "no file was named";
        return false;
    }
    // Conversion comes before any writing, so a value that cannot be stored leaves the existing
    // file untouched.
    auto value = kt8::propertyListFromObject(this);
    if (!value) {
        if (error) *error = "the dictionary holds a value that a property list cannot";
        return false;
    }
    const std::string xml = plist::writeXml(*value);
    const kt8::Result<void> written = kt8::atomicWriteDeviceFile(
        path->string(), std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    if (!written && error) *error = written.error();
    return static_cast<bool>(written);
}

BOOL NSDictionary::writeToFile(const NSString* path, BOOL atomically) const {
    // Every write here replaces the file whole; a torn settings file would be read by other apps.
    (void)atomically;
    // The cast picks the overload that does the work; its reason for a failure is dropped and only
    // NO comes back.
    return writeToFile(path, static_cast<std::string*>(nullptr)) ? YES : NO;
}

NSMutableDictionary* NSMutableDictionary::dictionary() { return adopt(alloc()).autorelease(); }

NSMutableDictionary* NSMutableDictionary::initWithCapacity(NSUInteger capacity) {
    (void)capacity;  // a tree map has no capacity to reserve
    return this;
}

NSMutableDictionary* NSMutableDictionary::initWithContentsOfFile(const NSString* path) {
    // The cast holds because the base method answers either this same object or null.
    return static_cast<NSMutableDictionary*>(NSDictionary::initWithContentsOfFile(path));
}

void NSMutableDictionary::setObject(NSObject* object, const NSString* key) {
    // A null key or object changes nothing, so an existing entry stays; setValue is the call that
    // treats null as removal.
    if (!key || !object) return;
    storage_[key->string()] = Ref<NSObject>(object);
}

void NSMutableDictionary::setValue(NSObject* value, const NSString* key) {
    if (value)
        setObject(value, key);
    else
        removeObjectForKey(key);
}

void NSMutableDictionary::removeObjectForKey(const NSString* key) {
    if (key) storage_.erase(key->string());
}
