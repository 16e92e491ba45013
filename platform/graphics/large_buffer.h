#pragma once
// Photo-sized working memory. The kernel hands out a fresh 48 MB buffer page by page as it is
// first written, and in a virtual machine each of those 12 000 page faults is paid again in the
// host: writing a fresh photo-sized buffer took twice as long as decoding a photo into one that
// was in place. So large buffers are mapped straight from the kernel (already zeroed), on huge
// pages where the kernel has them (24 faults instead of 12 000, some forty times less time on
// the machines this is measured on), and their pages are put in place at once by every core.
// While photo work is under way, the mapping given back last is kept for the next one, whose
// pages are then in place already. Small buffers come from the heap.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kt8::gfx {

// Gives a buffer back the way it was had: unmapped (or kept for the next large buffer) when
// `mappedBytes` says it was mapped, left to its owner when it lies inside another buffer,
// deleted from the heap otherwise.
struct LargeBufferRelease {
    std::size_t mappedBytes = 0;
    // What keeps the memory alive when it belongs to someone else.
    std::shared_ptr<const void> owner;
    // The memory belongs to someone else, who keeps it alive without being told.
    bool unowned = false;
    void operator()(std::uint32_t* words) const noexcept {
        if (!unmap(words)) delete[] words;
    }
    void operator()(std::uint8_t* bytes) const noexcept {
        if (!unmap(bytes)) delete[] bytes;
    }

private:
    // Answers whether the memory was mapped or borrowed (and is now given back).
    bool unmap(void* memory) const noexcept;
};

template <class T>
using LargeBuffer = std::unique_ptr<T[], LargeBufferRelease>;

// When the pages of a large buffer are put in place: all at once before it is handed out, or as
// it is filled (see fillWithPagesAhead).
enum class Pages { upFront, asFilled };

// Room for `count` elements, zeroed when `zeroed` (mapped memory always is); empty when memory
// cannot be had.
LargeBuffer<std::uint32_t> allocateWords(std::size_t count, bool zeroed, Pages pages = Pages::upFront);
LargeBuffer<std::uint8_t> allocateBytes(std::size_t count, bool zeroed, Pages pages = Pages::upFront);

// Runs `fill`, which writes the `bytes` from `start` on from front to back, while another core
// puts their pages in place ahead of it. A decoder writing a photo keeps one core busy; the
// other would otherwise sit idle while the writer stops at every fresh page.
void fillWithPagesAhead(void* start, std::size_t bytes, const std::function<void()>& fill);
// Memory inside a buffer that `owner` keeps alive, handed out as a buffer of its own.
inline LargeBuffer<std::uint32_t> borrowWords(std::uint32_t* words, std::shared_ptr<const void> owner) {
    return LargeBuffer<std::uint32_t>(words, LargeBufferRelease{0, std::move(owner)});
}
// Memory that outlives the buffer by its owner's promise, handed out as a buffer that never frees it.
inline LargeBuffer<std::uint32_t> viewWords(std::uint32_t* words) {
    return LargeBuffer<std::uint32_t>(words, LargeBufferRelease{0, nullptr, true});
}

}  // namespace kt8::gfx
