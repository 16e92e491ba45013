#pragma once
#include <filesystem>

namespace kt8 {

// The folder of the build or installation the running program belongs to: it holds bin/ (the
// programs), lib/ (the hook library's builds) and share/ (the apps' bundles).
std::filesystem::path installFolder();

}  // namespace kt8
