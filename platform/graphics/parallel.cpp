#include "platform/graphics/parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kt8::gfx {

int workerCount() {
    static const int count = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return count;
}

void runInParallel(int parts, const std::function<void(int part)>& job) {
    std::vector<std::jthread> helpers;
    std::vector<int> leftOver;
    helpers.reserve(static_cast<std::size_t>(std::max(parts, 1)));
    for (int part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(job, part);
        } catch (const std::system_error&) {
            leftOver.push_back(part);
        }
    }
    if (parts > 0) job(0);
    for (const int part : leftOver) job(part);
}

} // namespace kt8::gfx
