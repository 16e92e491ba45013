#include "platform/graphics/large_buffer.h"

#include <new>
#include <sys/mman.h>

#include "platform/graphics/parallel.h"

namespace kt8::gfx {

namespace {

// Smaller buffers come from the heap: a mapping of their own would not pay.
constexpr std::size_t kMappedFrom = std::size_t{2} << 20;
// Below this, putting pages in place is not worth a second thread.
constexpr std::size_t kPopulatedInParallelFrom = std::size_t{8} << 20;
constexpr std::size_t kPage = 4096;

// Puts the pages of a fresh mapping in place, a share on each core. A kernel without
// MADV_POPULATE_WRITE refuses it, and the pages then come as they are first written.
void populate(std::uint8_t* start, std::size_t bytes) {
    const std::size_t pages = bytes / kPage;
    const int parts = bytes >= kPopulatedInParallelFrom ? workerCount() : 1;
    runInParallel(parts, [&](int part) {
        const std::size_t first = pages * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
        const std::size_t end = pages * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
        if (end > first) ::madvise(start + first * kPage, (end - first) * kPage, MADV_POPULATE_WRITE);
    });
}

template <class T>
LargeBuffer<T> allocate(std::size_t count, bool zeroed) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kMappedFrom) {
        try {
            return LargeBuffer<T>(zeroed ? new T[count]() : new T[count]);
        } catch (const std::bad_alloc&) {
            return LargeBuffer<T>();
        }
    }
    const std::size_t mapped = (bytes + kPage - 1) / kPage * kPage;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return LargeBuffer<T>();
    populate(static_cast<std::uint8_t*>(memory), mapped);
    return LargeBuffer<T>(static_cast<T*>(memory), LargeBufferRelease{mapped, nullptr});
}

} // namespace

bool LargeBufferRelease::unmap(void* memory) const noexcept {
    if (owner) return true;  // the owner's reference goes with this deleter
    if (mappedBytes == 0) return false;
    ::munmap(memory, mappedBytes);
    return true;
}

LargeBuffer<std::uint32_t> allocateWords(std::size_t count, bool zeroed) { return allocate<std::uint32_t>(count, zeroed); }
LargeBuffer<std::uint8_t> allocateBytes(std::size_t count, bool zeroed) { return allocate<std::uint8_t>(count, zeroed); }

} // namespace kt8::gfx
