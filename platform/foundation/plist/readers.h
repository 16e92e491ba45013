#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/plist/plist.h"

namespace plist::detail {

// Counts what a reader builds, so every form enforces the same Limits the same way.
class Budget {
public:
    explicit Budget(const Limits& limits) : limits_(limits) {}
    // Call once per value created; false once the tree grows past the limit.
    bool takeObject() { return ++objects_ <= limits_.maxObjects; }
    // `depth` counts containers from the root, which is at depth 1.
    bool allowsDepth(std::size_t depth) const { return depth <= limits_.maxDepth; }
    const Limits& limits() const { return limits_; }

private:
    const Limits& limits_;
    std::size_t objects_ = 0;
};

std::optional<Value> readXml(std::span<const std::uint8_t> bytes, const Limits& limits);
std::optional<Value> readBinary(std::span<const std::uint8_t> bytes, const Limits& limits);
std::optional<Value> readOpenStep(std::span<const std::uint8_t> bytes, const Limits& limits);

}  // namespace plist::detail
