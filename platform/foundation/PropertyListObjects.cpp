/*
 * Turns parsed property-list values into platform objects and back, by recursion over dictionaries
 * and arrays. One direction visits the value's variant, with an overload for each stored type; the
 * other tries the object classes in turn with a dynamic cast. Reading a file joins the steps: the
 * bytes come from DeviceFiles, the parser makes a value, and the first conversion makes the object
 * tree, with null returned when reading or parsing fails.
 */
#include "platform/foundation/PropertyListObjects.h"

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/plist/plist.h"

namespace kt8 {

namespace {

// A null object casts to null, so it matches no class and propertyListFromObject answers nothing
// for it.
template <class T>
const T* objectAs(const NSObject* object) {
    return dynamic_cast<const T*>(object);
}

}  // namespace

NSObject* objectFromPropertyList(const plist::Value& value) {
    struct Converter {
        NSObject* operator()(const plist::Dictionary& d) const {
            // Dictionaries come back mutable at every level, since nested ones pass through here
            // too.
            NSMutableDictionary* dict = NSMutableDictionary::dictionary();
            for (const auto& [key, item] : d)
                dict->setObject(objectFromPropertyList(item), NSString::stringWithUTF8String(key));
            return dict;
        }
        NSObject* operator()(const plist::Array& a) const {
            std::vector<Ref<NSObject>> items;
            items.reserve(a.size());
            for (const plist::Value& item : a) items.emplace_back(objectFromPropertyList(item));
            return NSArray::arrayWithObjects(std::move(items));
        }
        NSObject* operator()(const std::string& s) const { return NSString::stringWithUTF8String(s); }
        NSObject* operator()(const plist::Integer& i) const {
            // Signed is tried first; the unsigned form is for values such as 9223372036854775808,
            // one past the largest long long.
            if (auto s = i.asSigned()) return NSNumber::numberWithLongLong(*s);
            return NSNumber::numberWithUnsignedLongLong(i.asUnsigned().value_or(0));
        }
        NSObject* operator()(double d) const { return NSNumber::numberWithDouble(d); }
        NSObject* operator()(bool b) const { return NSNumber::numberWithBool(b); }
        NSObject* operator()(const plist::Date& d) const {
            return NSDate::dateWithTimeIntervalSinceReferenceDate(d.secondsSinceReference);
        }
        NSObject* operator()(const plist::Data& d) const { return NSData::dataWithBytes(d); }
    };
    return std::visit(Converter{}, value.storage());
}

std::optional<plist::Value> propertyListFromObject(const NSObject* object) {
    if (const auto* dict = objectAs<NSDictionary>(object)) {
        plist::Dictionary out;
        for (const auto& [key, item] : dict->storage()) {
            auto converted = propertyListFromObject(item.get());
            // One item without a property-list form, at any depth, fails the whole container, so
            // nothing partial is returned.
            if (!converted) return std::nullopt;
            out.emplace(key, std::move(*converted));
        }
        return plist::Value(std::move(out));
    }
    if (const auto* array = objectAs<NSArray>(object)) {
        plist::Array out;
        for (const Ref<NSObject>& item : array->objects()) {
            auto converted = propertyListFromObject(item.get());
            if (!converted) return std::nullopt;
            out.push_back(std::move(*converted));
        }
        return plist::Value(std::move(out));
    }
    if (const auto* string = objectAs<NSString>(object)) return plist::Value(string->string());
    if (const auto* number = objectAs<NSNumber>(object)) {
        return std::visit(
            [](auto v) -> plist::Value {
                using T = decltype(v);
                // Integers go through plist::Integer in their own signedness; a double or bool is
                // passed on in its own type, so true does not turn into 1.
                if constexpr (std::is_same_v<T, unsigned long long>)
                    return plist::Integer::fromUnsigned(v);
                else if constexpr (std::is_same_v<T, long long>)
                    return plist::Integer(static_cast<std::int64_t>(v));
                else
                    return plist::Value(v);
            },
            number->storage());
    }
    if (const auto* date = objectAs<NSDate>(object))
        return plist::Value(plist::Date{date->timeIntervalSinceReferenceDate()});
    // bytes() makes the data whole here if it was still waiting for its maker.
    if (const auto* data = objectAs<NSData>(object)) return plist::Value(data->bytes());
    return std::nullopt;
}

NSObject* readPropertyListFile(const std::string& devicePath) {
    static constexpr plist::Limits limits;
    const Result<std::string> contents = DeviceFiles::current().readWhole(devicePath, limits.maxInputBytes);
    if (!contents) return nullptr;
    // The parser gets a view into `contents`, which therefore has to outlive the call.
    auto value =
        plist::parse(std::span(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()), limits);
    return value ? objectFromPropertyList(*value) : nullptr;
}

}  // namespace kt8
