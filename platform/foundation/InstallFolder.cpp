/*
 * Takes two parts off the running program's own path, so /opt/kt8/bin/tool gives /opt/kt8; an
 * unreadable link gives an empty path.
 */
#include "platform/foundation/InstallFolder.h"

namespace kt8 {

std::filesystem::path installFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

}  // namespace kt8
