#pragma once
// What /proc says about the processes the tests start, seen from outside as a person
// would look with ps.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kt8::test {

// Running or sleeping, not ended: a zombie has ended, only nobody has collected it yet.
bool alive(pid_t pid);
// Not even a zombie is left.
bool gone(pid_t pid);
// The file name of the program the process runs; empty once it has gone.
std::string programOf(pid_t pid);
// The processes of the group that have not ended.
std::vector<pid_t> aliveInGroup(pid_t group);
// The processes whose parent is `parent`, ended or not.
std::vector<pid_t> childrenOf(pid_t parent);
// The processes not ended that were started for the device at `root`: its apps, and what they
// started, which inherit the device's word for its root.
std::vector<pid_t> aliveForDevice(const std::filesystem::path& root);
// The process's open descriptors and what each one is ("/dev/null", "socket:[1234]").
std::map<int, std::string> descriptorsOf(pid_t pid);
// Waits up to `patience` for the group to have no process left that has not ended; true when so.
bool groupEndsWithin(pid_t group, std::chrono::milliseconds patience);

}  // namespace kt8::test
