#pragma once
// Arrays and dictionaries of objects, read from and written to property-list files.
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/NSString.h"

class NSArray : public NSObject {
    KT8_OBJC_CLASS(NSArray)
public:
    static NSArray* arrayWithObjects(std::vector<Ref<NSObject>> objects);  // autoreleased
    NSUInteger count() const { return static_cast<NSUInteger>(objects_.size()); }
    NSObject* objectAtIndex(NSUInteger index) const { return objects_.at(index).get(); }
    const std::vector<Ref<NSObject>>& objects() const { return objects_; }

private:
    std::vector<Ref<NSObject>> objects_;
};

class NSDictionary : public NSObject {
    KT8_OBJC_CLASS(NSDictionary)
public:
    using Storage = std::map<std::string, Ref<NSObject>>;

    // Nothing for a missing file, a damaged one, or a root that is not a dictionary.
    static NSDictionary* dictionaryWithContentsOfFile(const NSString* path);  // autoreleased
    NSDictionary* initWithContentsOfFile(const NSString* path);
    NSDictionary* init() { return this; }

    NSObject* objectForKey(const NSString* key) const;
    NSObject* valueForKey(const NSString* key) const { return objectForKey(key); }
    NSUInteger count() const { return static_cast<NSUInteger>(storage_.size()); }
    const Storage& storage() const { return storage_; }

    // Writes the XML form; with `atomically` the file is replaced whole or not at all.
    BOOL writeToFile(const NSString* path, BOOL atomically) const;
    // The same write, saying why it failed. The apps call it, so it keeps their shape, an answer
    // and the reason through a pointer as NSError** gives it, rather than a Result.
    bool writeToFile(const NSString* path, std::string* error) const;

protected:
    Storage storage_;
};

class NSMutableDictionary : public NSDictionary {
    KT8_OBJC_CLASS(NSMutableDictionary)
public:
    static NSMutableDictionary* dictionary();  // autoreleased
    NSMutableDictionary* initWithCapacity(NSUInteger capacity);
    NSMutableDictionary* initWithContentsOfFile(const NSString* path);

    void setObject(NSObject* object, const NSString* key);
    void setValue(NSObject* value, const NSString* key);  // nil removes the key
    void removeObjectForKey(const NSString* key);
};
