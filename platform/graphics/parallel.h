#pragma once
// Photo-sized work split over the machine's cores. A Save turns a 12-megapixel photo and
// compresses the result; on one core a person waits for both in turn.
#include <cstddef>
#include <functional>

namespace kt8::gfx {

// One part per core the process may run on, at least one.
int workerCount();

// Runs job(0) .. job(parts - 1) and returns when all have finished: part 0 on the calling
// thread, the others on threads of their own (on the caller too when no thread can be had).
// Jobs must not throw; each must touch only its own part's memory. Called from inside a job,
// runs the parts one after another on the calling thread.
void runInParallel(int parts, const std::function<void(int part)>& job);

// Cuts [0, count) into even shares, one per core (never more shares than items) when `split`,
// else one, and runs share(first, end) for each as runInParallel does.
void runInShares(std::size_t count, bool split, const std::function<void(std::size_t first, std::size_t end)>& share);

}  // namespace kt8::gfx
