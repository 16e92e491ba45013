#include "platform/foundation/DeviceRoot.h"

#include <vector>

namespace kt8 {

namespace {
std::filesystem::path& rootStorage() {
    static std::filesystem::path root = std::filesystem::current_path();
    return root;
}
}  // namespace

void setDeviceRoot(const std::filesystem::path& hostFolder) {
    rootStorage() = std::filesystem::absolute(hostFolder).lexically_normal();
}

const std::filesystem::path& deviceRoot() { return rootStorage(); }

std::filesystem::path hostPathIn(const std::filesystem::path& root, std::string_view devicePath) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= devicePath.size()) {
        std::size_t end = devicePath.find('/', start);
        if (end == std::string_view::npos) end = devicePath.size();
        std::string_view part = devicePath.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::filesystem::path host = root;
    for (std::string_view part : parts) host /= std::filesystem::path(std::string(part));
    return host;
}

std::filesystem::path hostPathFor(std::string_view devicePath) { return hostPathIn(deviceRoot(), devicePath); }

std::string devicePathOf(const std::filesystem::path& hostPath) {
    const std::filesystem::path inside = hostPath.lexically_normal().lexically_relative(deviceRoot());
    if (inside.empty() || *inside.begin() == "..") return hostPath.string();
    if (inside == ".") return "/";
    return "/" + inside.generic_string();
}

}  // namespace kt8
