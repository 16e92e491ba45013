/*
 * Range-checked integer reads, dictionary lookup and equality for property list values, where NaN
 * equals NaN at any depth because nested values compare through these same operators.
 */
#include "platform/foundation/plist/value.h"

#include <cmath>
#include <limits>

namespace plist {
namespace {

bool sameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

std::optional<std::int64_t> Integer::asSigned() const {
    if (!negative_ && bits_ > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    // Negative numbers are held as two's complement, so the cast restores them: -1 is stored as
    // 2^64-1 and comes back as -1.
    return static_cast<std::int64_t>(bits_);
}

std::optional<std::uint64_t> Integer::asUnsigned() const {
    if (negative_) return std::nullopt;
    return bits_;
}

bool operator==(const Date& a, const Date& b) { return sameReal(a.secondsSinceReference, b.secondsSinceReference); }

const Value* Value::find(std::string_view key) const {
    const auto* dictionary = get<Dictionary>();
    if (dictionary == nullptr) return nullptr;
    const auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

bool operator==(const Value& a, const Value& b) {
    if (a.storage_.index() != b.storage_.index()) return false;
    // Reals are taken out first because the variant would compare them with plain ==, under which
    // NaN differs from itself.
    if (const auto* real = a.get<double>()) return sameReal(*real, *b.get<double>());
    return a.storage_ == b.storage_;
}

}  // namespace plist
