#pragma once
// Opening a file that the platform reads: the settings, pictures, photos, bundles' resources, filter
// lists. Whatever lies at such a path came from outside, and only a regular file is read. A FIFO
// would block its reader until some writer came, which on the device is never: every app that
// shows a keyboard would hang. A folder or a device would be read as garbage or without end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace kt8 {

// A descriptor for reading `path`, or -1 when it is missing, unreadable or, after symbolic links
// are followed, not a regular file. The open itself never waits. The descriptor is closed on exec.
int openRegularFile(const std::filesystem::path& path);

// The same as a stream ("rb"), or null.
std::FILE* openRegularFileStream(const std::filesystem::path& path);

// Exactly `count` bytes of `fd` from `offset`, without using or moving the descriptor's position,
// so that readers can share one descriptor; false when the file ends first or a read fails.
bool readFullyAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t count);

}  // namespace kt8
