/*
 * Keeps one root folder for the whole process and maps device paths onto it purely as text, with
 * deviceRelativePath giving the plain form that hostPathFor appends to the root.
 */
#include "platform/foundation/DeviceRoot.h"

#include <vector>

namespace kt8 {

namespace {
std::filesystem::path& rootStorage() {
    // Until setDeviceRoot is called, the root is the working directory as it was at first use.
    static std::filesystem::path root = std::filesystem::current_path();
    return root;
}
}  // namespace

void setDeviceRoot(const std::filesystem::path& hostFolder) {
    rootStorage() = std::filesystem::absolute(hostFolder).lexically_normal();
}

const std::filesystem::path& deviceRoot() { return rootStorage(); }

std::string deviceRelativePath(std::string_view devicePath) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= devicePath.size()) {
        std::size_t end = devicePath.find('/', start);
        if (end == std::string_view::npos) end = devicePath.size();
        std::string_view part = devicePath.substr(start, end - start);
        if (part == "..") {
            // "/var/../../etc//./x" gives "etc/x": the first ".." drops "var", the second finds
            // nothing to drop, and the empty and "." parts are skipped.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string relative;
    for (std::string_view part : parts) {
        if (!relative.empty()) relative += '/';
        relative += part;
    }
    return relative;
}

std::filesystem::path hostPathFor(std::string_view devicePath) {
    const std::string relative = deviceRelativePath(devicePath);
    // Appending an empty path would leave a trailing slash on the root.
    return relative.empty() ? deviceRoot() : deviceRoot() / relative;
}

}  // namespace kt8
