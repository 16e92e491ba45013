#include "platform/graphics/large_buffer.h"

#include <new>
#include <sys/mman.h>

namespace kt8::gfx {

namespace {

// Huge pages are 2 MB on the machines this runs on; anything smaller stays on the heap.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Over-maps by one huge page and trims, so the buffer starts on a huge-page boundary.
void* mapAligned(std::size_t mapped) {
    void* raw = ::mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* start = static_cast<std::uint8_t*>(raw);
    const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
    if (lead > 0) ::munmap(start, lead);
    ::munmap(start + lead + mapped, kHugePage - lead);
    ::madvise(start + lead, mapped, MADV_HUGEPAGE);
    return start + lead;
}

template <class T>
LargeBuffer<T> allocate(std::size_t count, bool zeroed) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) {
        try {
            return LargeBuffer<T>(zeroed ? new T[count]() : new T[count]);
        } catch (const std::bad_alloc&) {
            return LargeBuffer<T>();
        }
    }
    const std::size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = mapAligned(mapped);
    return memory ? LargeBuffer<T>(static_cast<T*>(memory), LargeBufferRelease{mapped, nullptr}) : LargeBuffer<T>();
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
