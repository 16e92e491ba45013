#pragma once
// The device root is a jail. Every file the platform opens, reads, writes, lists, makes or removes
// at a device path, for the device process and for apps alike, is resolved inside the root by the
// kernel (openat2 with RESOLVE_BENEATH and RESOLVE_NO_MAGICLINKS): a symbolic link inside the
// device that stays inside it works as on the device, and one that leads outside (an absolute
// link, or ".." above the root) is never followed. Whoever can write into a device folder could
// otherwise make whoever runs it write into, or read, any file of theirs.
//
// - A refusal is logged once, as one system-log line, and is the reason given back. Both name the
//   device path, never the host path: apps know only the device.
// - Only regular files are read, and opening never blocks on a FIFO (see RegularFile.h).
// - Writes replace a file whole (see AtomicWrite.h), with the temporary made exclusively in the
//   jailed folder and renamed within it; a link at the final name is replaced, never written through.
// - A device whose root is the host's own "/" has no outside: host tools that run app code on host
//   paths use one.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/Result.h"
#include "platform/wire/Descriptor.h"

namespace kt8 {

// Whether a reason that DeviceFiles gave is a refusal of a path that leads outside the device, which
// trying again never mends.
bool isRefusal(const std::string& reason);

class DeviceFiles {
public:
    // The files of the device whose root is the host folder `root`. A root that cannot be opened
    // fails every operation, with the reason it could not be opened.
    static DeviceFiles at(const std::filesystem::path& root);
    // The files of the current device root (see DeviceRoot.h).
    static DeviceFiles current();

    // A regular file, open for reading (closed on exec).
    Result<wire::Descriptor> openForReading(std::string_view devicePath) const;
    // A whole regular file of at most `limit` bytes.
    Result<std::string> readWhole(std::string_view devicePath, std::size_t limit) const;
    // A folder, open for listing and for the *at calls on what it holds.
    Result<wire::Descriptor> openFolder(std::string_view devicePath) const;
    // A regular file open for appending, made (0644) when missing.
    Result<wire::Descriptor> openForAppending(std::string_view devicePath) const;
    // What lies at the path, links inside the device followed.
    Result<struct stat> status(std::string_view devicePath) const;
    // The names in a folder, sorted, without "." and "..".
    Result<std::vector<std::string>> list(std::string_view folder) const;
    // The folder and those above it, made where missing (0755).
    Result<void> makeFolders(std::string_view folder) const;
    // Replaces the file whole with `bytes`, or with what `make` hands over (see AtomicWrite.h).
    Result<void> writeAtomically(std::string_view devicePath, std::span<const std::uint8_t> bytes) const;
    Result<void> writeAtomically(std::string_view devicePath, const ByteMaker& make,
                                 const std::string& whyNotMade) const;
    // Removes the file, or the folder with all it holds; links are removed, never followed.
    Result<void> remove(std::string_view devicePath) const;

private:
    DeviceFiles(wire::Descriptor root, int rootError, bool wholeHost)
        : root_(std::move(root)), rootError_(rootError), wholeHost_(wholeHost) {}

    // Opens `relative` (a device-relative path, "" for the root) inside the root.
    Result<wire::Descriptor> resolve(const std::string& relative, std::uint64_t flags, std::uint64_t mode,
                                     const std::string& what) const;

    wire::Descriptor root_;
    int rootError_;  // errno of opening the root, when it could not be
    bool wholeHost_;
};

}  // namespace kt8
