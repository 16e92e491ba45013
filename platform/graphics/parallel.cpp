/*
 * Runs the numbered parts of one job, or even shares of a range, on short-lived threads and the
 * caller. A flag kept per thread makes a nested split run in place. The helper threads are joined
 * as their vector goes out of scope, so no call returns while a part still runs.
 */
#include "platform/graphics/parallel.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace kt8::gfx {

int workerCount() {
    static const int count = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return count;
}

namespace {

// Set on threads running a part: work split again inside a part runs there, part after part,
// since the cores are already busy with the other parts.
thread_local bool insidePart = false;

void runPart(const std::function<void(int part)>& job, int part) {
    insidePart = true;
    job(part);
}

}  // namespace

void runInParallel(int parts, const std::function<void(int part)>& job) {
    if (insidePart) {
        for (int part = 0; part < parts; ++part) job(part);
        return;
    }
    std::vector<std::jthread> helpers;
    std::vector<int> leftOver;
    helpers.reserve(static_cast<std::size_t>(std::max(parts, 1)));
    for (int part = 1; part < parts; ++part) {
        try {
            // The job goes to the thread by reference, which holds because the helpers are joined
            // before this call returns.
            helpers.emplace_back(runPart, std::cref(job), part);
        } catch (const std::system_error&) {
            leftOver.push_back(part);
        }
    }
    insidePart = true;
    if (parts > 0) job(0);
    for (const int part : leftOver) job(part);
    insidePart = false;
}

void runInShares(std::size_t count, bool split, const std::function<void(std::size_t first, std::size_t end)>& share) {
    const std::size_t parts =
        split ? std::min(static_cast<std::size_t>(workerCount()), count) : std::min<std::size_t>(1, count);
    runInParallel(static_cast<int>(parts), [&](int part) {
        const auto at = static_cast<std::size_t>(part);
        // Each share ends where the next begins: 10 items in 4 parts give [0, 2), [2, 5), [5, 7)
        // and [7, 10). No items means no parts, so nothing is divided by zero.
        share(count * at / parts, count * (at + 1) / parts);
    });
}

}  // namespace kt8::gfx
