#pragma once
// The kinds of thing that may lie where the platform expects a regular file: each must read as
// missing, and none may make its reader wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace kt8::test {

struct NonRegularKind {
    const char* name;
    // Puts the thing at `path`; `aside` is a folder of the test's own for what a link points at.
    std::function<void(const std::filesystem::path& path, const std::filesystem::path& aside)> make;
};

inline const NonRegularKind kNonRegularKinds[] = {
    {"a FIFO", [](const std::filesystem::path& path,
                  const std::filesystem::path&) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    {"a folder",
     [](const std::filesystem::path& path, const std::filesystem::path&) { std::filesystem::create_directory(path); }},
    {"a link to /dev/zero", [](const std::filesystem::path& path,
                               const std::filesystem::path&) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"a link to a FIFO",
     [](const std::filesystem::path& path, const std::filesystem::path& aside) {
         ASSERT_EQ(::mkfifo((aside / "fifo").c_str(), 0644), 0);
         std::filesystem::create_symlink(aside / "fifo", path);
     }},
    {"a dangling link",
     [](const std::filesystem::path& path, const std::filesystem::path& aside) {
         std::filesystem::create_symlink(aside / "gone", path);
     }},
};

}  // namespace kt8::test
