/*
 * Answers questions about processes by reading /proc anew on each call; nothing is kept between
 * calls. The group and child searches list the numbered folders and then read each process's stat
 * line, while the device search reads environments. A process may end between those steps, so
 * unreadable entries count as gone and are passed over.
 */
#include "tests/support/ProcessTable.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kt8::test {

namespace {

namespace fs = std::filesystem;

// The fields of /proc/PID/stat after the program's name, which may hold spaces and brackets:
// state, parent, group, ... ; empty when the process has gone.
std::vector<std::string> statFields(pid_t pid) {
    // The name ends at the last closing bracket: "12 (my (app)) S 1 12" leaves S, 1 and 12.
    // Splitting at spaces from the start would break on such a name.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(stat.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field && fields.size() < 3;) fields.push_back(field);
    return fields;
}

std::vector<pid_t> allProcesses() {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Folders named with digits alone are processes; /proc holds other entries too, such as
        // "self".
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return pids;
}

}  // namespace

bool alive(pid_t pid) {
    const auto fields = statFields(pid);
    // Z is a zombie and X a dead process; both still have a stat line, so having fields is not
    // enough.
    return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

bool gone(pid_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

std::string programOf(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
}

// The size test guards fields[2] when a process vanished after it was listed. alive then reads the
// state afresh.
std::vector<pid_t> aliveInGroup(pid_t group) {
    std::vector<pid_t> members;
    for (const pid_t pid : allProcesses())
        if (const auto fields = statFields(pid); fields.size() == 3 && fields[2] == std::to_string(group) && alive(pid))
            members.push_back(pid);
    return members;
}

// The state is not tested, so a child nobody has collected yet is still found.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const pid_t pid : allProcesses())
        if (const auto fields = statFields(pid); fields.size() == 3 && fields[1] == std::to_string(parent))
            children.push_back(pid);
    return children;
}

std::vector<pid_t> aliveForDevice(const fs::path& root) {
    // Whole entries are compared, so a device at /tmp/a does not match one at /tmp/ab. `root` must
    // be spelled just as it was in the environment of the process.
    const std::string mark = "KT8_DEVICE=" + root.string();
    std::vector<pid_t> found;
    for (const pid_t pid : allProcesses()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        for (std::string entry; std::getline(in, entry, '\0');)
            if (entry == mark) {
                if (alive(pid)) found.push_back(pid);
                break;
            }
    }
    return found;
}

std::map<int, std::string> descriptorsOf(pid_t pid) {
    std::map<int, std::string> descriptors;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        // A descriptor can close while the folder is being read; its own error code lets that one
        // be skipped and the rest kept.
        std::error_code unreadable;
        const fs::path target = fs::read_symlink(entry.path(), unreadable);
        if (!unreadable) descriptors[std::stoi(entry.path().filename().string())] = target.string();
    }
    return descriptors;
}

bool groupEndsWithin(pid_t group, std::chrono::milliseconds patience) {
    // The group is looked at before the clock, so even a patience of zero gives one look. Between
    // looks it sleeps 10 ms, and may overrun the limit by about that much.
    for (const auto end = std::chrono::steady_clock::now() + patience; !aliveInGroup(group).empty();) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace kt8::test
