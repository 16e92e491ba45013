#pragma once
// Opening a file that the platform reads: the settings, pictures, photos, bundles' resources, filter
// lists. Whatever lies at such a path came from outside, and only a regular file is read. A FIFO
// would block its reader until some writer came, which on the device is never: every app that
// shows a keyboard would hang. A folder or a device would be read as garbage or without end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kt8 {

// A descriptor for reading `path`, or -1 when it is missing, unreadable or, after symbolic links
// are followed, not a regular file. The open itself never waits. The descriptor is closed on exec.
int openRegularFile(const std::filesystem::path& path);

// The same judgement for a descriptor just opened with O_NONBLOCK: `fd` itself when it is a regular
// file, now blocking again; otherwise it is closed and the answer is -1 (as for a negative `fd`).
int keepIfRegular(int fd);

// The same as a stream ("rb"), or null.
std::FILE* openRegularFileStream(const std::filesystem::path& path);

// The rest of the regular file `fd` when it holds at most `limit` bytes; false otherwise or when a
// read fails. The descriptor stays open.
bool readWholeDescriptor(int fd, std::size_t limit, std::string& contents);

// Exactly `count` bytes of `fd` from `offset`, without using or moving the descriptor's position,
// so that readers can share one descriptor; false when the file ends first or a read fails.
bool readFullyAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t count);

}  // namespace kt8
