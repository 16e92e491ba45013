#pragma once
// Property-list values as platform objects and back. Every value type has an object, so a
// dictionary read from a file and written again keeps keys and types its writer never knew.
#include <optional>
#include <string>

#include "platform/foundation/plist/value.h"
#include "platform/runtime/object.h"

namespace kt8 {

// An autoreleased object tree for the value.
NSObject* objectFromPropertyList(const plist::Value& value);
// Nothing for an object that has no property-list form.
std::optional<plist::Value> propertyListFromObject(const NSObject* object);

// The root object of a property-list file at a device path; nothing for a missing or damaged file.
NSObject* readPropertyListFile(const std::string& devicePath);

}  // namespace kt8
