#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace plist {

// Binary property lists carry both signed 64-bit values and unsigned ones up to 2^64-1, so
// an integer keeps its 64 bits plus whether they are to be read as a negative number.
class Integer {
public:
    constexpr Integer() = default;
    constexpr Integer(std::int64_t value) : bits_(static_cast<std::uint64_t>(value)), negative_(value < 0) {}
    static constexpr Integer fromUnsigned(std::uint64_t value) {
        Integer result;
        result.bits_ = value;
        return result;
    }

    constexpr bool isNegative() const { return negative_; }
    // nullopt when the value lies above INT64_MAX.
    std::optional<std::int64_t> asSigned() const;
    // nullopt when the value is negative.
    std::optional<std::uint64_t> asUnsigned() const;

    friend constexpr bool operator==(const Integer&, const Integer&) = default;

private:
    std::uint64_t bits_ = 0;
    bool negative_ = false;
};

// Seconds since 2001-01-01T00:00:00Z, the reference date of property lists.
struct Date {
    double secondsSinceReference = 0.0;
    friend bool operator==(const Date& a, const Date& b);
};

class Value;
using Dictionary = std::map<std::string, Value, std::less<>>;
using Array = std::vector<Value>;
using Data = std::vector<std::uint8_t>;

// Listed in the order of the alternatives of Value::Storage.
enum class Type { dictionary, array, string, integer, real, boolean, date, data };

class Value {
public:
    using Storage = std::variant<Dictionary, Array, std::string, Integer, double, bool, Date, Data>;

    Value() = default;  // an empty dictionary
    Value(Dictionary value) : storage_(std::move(value)) {}
    Value(Array value) : storage_(std::move(value)) {}
    Value(std::string value) : storage_(std::move(value)) {}
    Value(std::string_view value) : storage_(std::string(value)) {}
    Value(const char* value) : storage_(std::string(value)) {}
    Value(Integer value) : storage_(value) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T value)
        : storage_(std::is_signed_v<T> ? Integer(static_cast<std::int64_t>(value))
                                       : Integer::fromUnsigned(static_cast<std::uint64_t>(value))) {}
    Value(double value) : storage_(value) {}
    Value(bool value) : storage_(value) {}
    Value(Date value) : storage_(value) {}
    Value(Data value) : storage_(std::move(value)) {}

    Type type() const { return static_cast<Type>(storage_.index()); }

    template <typename T>
    bool holds() const {
        return std::holds_alternative<T>(storage_);
    }
    // nullptr when the value is of another type.
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&storage_);
    }
    template <typename T>
    T* get() {
        return std::get_if<T>(&storage_);
    }

    // The value under `key` when this is a dictionary that has it.
    const Value* find(std::string_view key) const;

    const Storage& storage() const { return storage_; }

    // Reals and dates compare equal when both are NaN, so a value always equals its copy.
    friend bool operator==(const Value& a, const Value& b);

private:
    Storage storage_;
};

}  // namespace plist
