#pragma once
// Starts an app's program the way the device keeps its apps: in a process group of its own, which
// the device ends whole; killed by the kernel should the device die first, and its group ended
// then by the device's guard; with the app's socket at descriptor 3 and no other descriptor of
// the device's, whatever the device or the shell that started it left open; and with the signal
// dispositions and mask a fresh program expects, though the device ignores SIGPIPE.
//
// The device that starts apps may run other threads, so the child is made with fork and, until
// it runs the program, makes only async-signal-safe calls on what was prepared before the fork.
// The kernel ties the parent-death signal to the thread that forked, so apps are started from the
// device's main thread, which lives as long as the device.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/AppGroupGuard.h"
#include "platform/foundation/Result.h"
#include "platform/wire/Descriptor.h"

namespace kt8::device {

// The descriptor number the app finds its socket at.
inline constexpr int kAppSocketNumber = 3;

struct SpawnedApp {
    pid_t pid = -1;  // also its group's id
    // Readable once the process has ended, whoever holds the app's socket.
    wire::Descriptor pidfd;
};

// Runs `program` with `environment`, `socket` as its descriptor 3; the guard watches its group
// from before the program runs. Says why it could not start it.
Result<SpawnedApp> spawnApp(const std::filesystem::path& program, std::vector<std::string> environment, int socket,
                            AppGroupGuard& guard);

}  // namespace kt8::device
