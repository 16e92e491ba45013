#include "platform/graphics/large_buffer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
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
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Puts the pages of `bytes` from `start` (a page boundary) in place. A kernel without
// MADV_POPULATE_WRITE refuses it, and the pages then come as they are first written.
void putPagesInPlace(std::uint8_t* start, std::size_t bytes) { ::madvise(start, bytes, MADV_POPULATE_WRITE); }

// Puts the pages of a mapping in place, a share on each core; pages already there only cost a
// look.
void populate(std::uint8_t* start, std::size_t bytes) {
    runInShares(bytes / kPage, bytes >= kPopulatedInParallelFrom, [&](std::size_t first, std::size_t end) {
        putPagesInPlace(start + first * kPage, (end - first) * kPage);
    });
}

// A fresh mapping of `bytes` (a multiple of the page size) laid on huge-page boundaries and
// asking for huge pages, or MAP_FAILED. A virtual machine pays for every first touch of a page
// twice, in the guest and in the host's page tables, and a photo's 12 000 small pages cost far
// more than its 24 huge ones.
void* mapFresh(std::size_t bytes) {
    const std::size_t padded = bytes + kHugePage;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return MAP_FAILED;
    const auto first = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (first + kHugePage - 1) / kHugePage * kHugePage;
    if (start > first) ::munmap(raw, start - first);
    const std::size_t tail = first + padded - (start + bytes);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(start + bytes), tail);
    ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

// While photo work is under way, the mapping given back last is kept for the next one asked
// for: its pages are in place already, and clearing them costs less than putting fresh ones in
// place. A picture read and then made upright is let go just before the canvas it is turned onto
// is needed. The kept mapping goes as soon as no other large buffer is alive, so an idle app
// holds nothing extra.
class Recycler {
public:
    // Never destroyed: buffers may still be given back while the process ends.
    static Recycler& shared() {
        static Recycler* const recycler = new Recycler;
        return *recycler;
    }

    // A mapping of `bytes` (a multiple of the page size); `reused` is set to how many of its
    // bytes held something before, none when it is fresh.
    void* take(std::size_t bytes, std::size_t& reused) {
        std::unique_lock lock(mutex_);
        ++live_;
        void* memory = kept_;
        std::size_t keptBytes = keptBytes_;
        kept_ = nullptr;
        keptBytes_ = 0;
        lock.unlock();
        if (memory && keptBytes != bytes) {
            void* moved = ::mremap(memory, keptBytes, bytes, MREMAP_MAYMOVE);
            if (moved == MAP_FAILED) ::munmap(memory, keptBytes);
            memory = moved == MAP_FAILED ? nullptr : moved;
        }
        reused = memory ? std::min(keptBytes, bytes) : 0;
        if (!memory) memory = mapFresh(bytes);
        if (memory == MAP_FAILED) {
            give(nullptr, 0);
            return nullptr;
        }
        return memory;
    }

    void give(void* memory, std::size_t bytes) {
        struct Mapping {
            void* memory;
            std::size_t bytes;
        };
        std::array<Mapping, 2> dropped{Mapping{memory, bytes}, Mapping{nullptr, 0}};
        {
            const std::lock_guard lock(mutex_);
            --live_;
            if (memory && live_ > 0 && !kept_) {
                kept_ = memory;
                keptBytes_ = bytes;
                dropped[0] = {nullptr, 0};
            } else if (live_ == 0 && kept_) {
                dropped[1] = {kept_, keptBytes_};
                kept_ = nullptr;
                keptBytes_ = 0;
            }
        }
        for (const Mapping& mapping : dropped)
            if (mapping.memory) ::munmap(mapping.memory, mapping.bytes);
    }

private:
    std::mutex mutex_;
    int live_ = 0;
    void* kept_ = nullptr;
    std::size_t keptBytes_ = 0;
};

// Clears memory that held someone's pixels before, a share on each core.
void clear(std::uint8_t* start, std::size_t bytes) {
    runInShares(bytes, bytes >= kPopulatedInParallelFrom,
                [&](std::size_t first, std::size_t end) { std::memset(start + first, 0, end - first); });
}

template <class T>
LargeBuffer<T> allocate(std::size_t count, bool zeroed, Pages pages) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kMappedFrom) {
        try {
            return LargeBuffer<T>(zeroed ? new T[count]() : new T[count]);
        } catch (const std::bad_alloc&) {
            return LargeBuffer<T>();
        }
    }
    const std::size_t mapped = (bytes + kPage - 1) / kPage * kPage;
    std::size_t reused = 0;
    auto* memory = static_cast<std::uint8_t*>(Recycler::shared().take(mapped, reused));
    if (!memory) return LargeBuffer<T>();
    // Pages that held something before are in place already; a mapping grown or made anew gets
    // the rest. Only what held something needs clearing: fresh pages come zeroed.
    if (pages == Pages::upFront) populate(memory, mapped);
    if (zeroed) clear(memory, reused);
    return LargeBuffer<T>(reinterpret_cast<T*>(memory), LargeBufferRelease{mapped, nullptr});
}

}  // namespace

bool LargeBufferRelease::unmap(void* memory) const noexcept {
    if (owner || unowned) return true;  // the owner's reference, if any, goes with this deleter
    if (mappedBytes == 0) return false;
    Recycler::shared().give(memory, mappedBytes);
    return true;
}

LargeBuffer<std::uint32_t> allocateWords(std::size_t count, bool zeroed, Pages pages) {
    return allocate<std::uint32_t>(count, zeroed, pages);
}
LargeBuffer<std::uint8_t> allocateBytes(std::size_t count, bool zeroed, Pages pages) {
    return allocate<std::uint8_t>(count, zeroed, pages);
}

void fillWithPagesAhead(void* start, std::size_t bytes, const std::function<void()>& fill) {
    if (bytes < kPopulatedInParallelFrom || workerCount() < 2) {
        fill();
        return;
    }
    // A step at a time from the front, so that the pages the writer comes to first are there
    // first; should the writer catch up, it puts its pages in place itself.
    constexpr std::size_t kStep = std::size_t{1} << 20;
    auto* first = static_cast<std::uint8_t*>(start);
    runInParallel(2, [&](int part) {
        if (part == 0) {
            fill();
            return;
        }
        for (std::size_t done = 0; done < bytes; done += kStep)
            putPagesInPlace(first + done, std::min(kStep, bytes - done));
    });
}

}  // namespace kt8::gfx
