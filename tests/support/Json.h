/*
 * Holds a parsed JSON value as one variant that owns its strings, items and members, so it does
 * not depend on the text it was read from. parseJson makes it, and tests reach into it by chaining
 * keys and indexes.
 */
#pragma once
// A small JSON reader for what the kt8 programs print; tests only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kt8::test {

struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    // This getter and those below throw std::bad_variant_access when the value is of another kind,
    // so a test fails instead of reading a wrong value.
    double number() const { return std::get<double>(value); }
    bool boolean() const { return std::get<bool>(value); }
    const std::string& string() const { return std::get<std::string>(value); }
    const Array& array() const { return std::get<Array>(value); }
    const Object& object() const { return std::get<Object>(value); }
    // A missing key or index throws std::out_of_range; ask has() first when a key is optional.
    const Json& operator[](const std::string& key) const { return object().at(key); }
    const Json& operator[](std::size_t index) const { return array().at(index); }
    bool has(const std::string& key) const { return object().count(key) > 0; }
    std::vector<double> numbers() const;
};

std::optional<Json> parseJson(std::string_view text);

}  // namespace kt8::test
