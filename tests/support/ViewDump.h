#pragma once
// The view tree a script's `dump` writes, read back, and the views in it found depth first.
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/Json.h"

namespace kt8::test {

// Nothing for a file that is missing or not JSON.
std::optional<Json> readDump(const std::filesystem::path& file);
// The first view titled `title`, or of the class `className`; null when there is none.
const Json* findTitled(const Json& tree, const std::string& title);
const Json* findClass(const Json& tree, const std::string& className);

}  // namespace kt8::test
