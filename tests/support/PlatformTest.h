#pragma once
// Shared pieces of the runtime and foundation tests: throwaway classes, a throwaway device root,
// files, and Python's plistlib as an independent reader and writer of property lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace platform_test {

// A class name no other test uses.
std::string uniqueClassName(std::string_view stem);
// A registered class below `superclass` (NSObject when null) with a name no other test uses.
Class freshClass(std::string_view stem, Class superclass = nullptr);
// A new instance of `cls`, owned by the handle.
Ref<NSObject> instanceOf(Class cls);

// Each test gets an empty device root of its own; the previous root comes back afterwards.
class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return root_; }
    // The host file of a device path, with its folder created.
    std::filesystem::path prepareFolderFor(std::string_view devicePath) const;

private:
    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view contents);

// Runs plistlib_probe.py with `arguments`; its standard output. Fails the test on a nonzero exit.
std::string runPlistlib(const std::string& arguments);

}  // namespace platform_test
