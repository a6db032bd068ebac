// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quelmo {

// Blocks this large are worth mapping in 2 MiB pages.
inline constexpr std::size_t kLargeMemoryBytes = std::size_t(2) << 20;

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages. On a virtual machine each first touch of a 4 KiB page
// costs tens of microseconds, and a 16 MiB definition or a large ROM touches
// thousands of them; a hint only, so a kernel that declines changes nothing.
inline void AdviseLargePages(const void* data, std::size_t bytes) {
    if (bytes < kLargeMemoryBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargeMemoryBytes - 1) & ~(kLargeMemoryBytes - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargeMemoryBytes - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Blocks this large, but too small for a huge page, are faulted in whole.
inline constexpr std::size_t kPopulatedMemoryBytes = std::size_t(256) << 10;

// Has the kernel map the whole 4 KiB pages inside [data, data + bytes) at
// once, writable, when the block is large enough: one call instead of a trap
// for every first touch, which halves the cost of filling a fresh megabyte
// on a virtual machine. A hint only, like AdviseLargePages.
inline void PopulatePages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPopulatedMemoryBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + 4095) & ~std::uintptr_t(4095);
    const std::uintptr_t last = (begin + bytes) & ~std::uintptr_t(4095);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// An allocator for vectors that can grow to many megabytes: large blocks
// are advised for huge pages as AdviseLargePages says; small ones are plain.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        T* data = std::allocator<T>().allocate(n);
        AdviseLargePages(data, n * sizeof(T));
        return data;
    }
    void deallocate(T* data, std::size_t n) noexcept { std::allocator<T>().deallocate(data, n); }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

// An allocator for whole files read into memory and other buffers filled at
// once. Those of a few hundred KiB are faulted in whole (PopulatePages);
// larger ones start on a 2 MiB boundary, so that every 2 MiB of them can be
// a huge page (a plain allocation starts just past one and wastes the first
// and the last). An allocator made ForOverwrite leaves new elements
// uninitialised, since the read fills them at once: zeroing first would
// touch every page twice.
template <typename T> class FileBufferAllocator {
  public:
    using value_type = T;

    FileBufferAllocator() = default;
    template <typename U>
    FileBufferAllocator(const FileBufferAllocator<U>& other) noexcept
        : forOverwrite_(other.ForOverwriting()) {}

    static FileBufferAllocator ForOverwrite() {
        FileBufferAllocator allocator;
        allocator.forOverwrite_ = true;
        return allocator;
    }
    bool ForOverwriting() const { return forOverwrite_; }

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeMemoryBytes) {
            T* data = std::allocator<T>().allocate(n);
            PopulatePages(data, bytes);
            return data;
        }
        const std::size_t rounded = (bytes + 4095) & ~std::size_t(4095);
        void* data = ::operator new(rounded, std::align_val_t(kLargeMemoryBytes));
        AdviseLargePages(data, bytes);
        return static_cast<T*>(data);
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargeMemoryBytes)
            std::allocator<T>().deallocate(data, n);
        else
            ::operator delete(data, std::align_val_t(kLargeMemoryBytes));
    }

    template <typename U> void construct(U* at) {
        if (forOverwrite_)
            ::new (static_cast<void*>(at)) U;
        else
            ::new (static_cast<void*>(at)) U();
    }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    // A copy of a buffer is made element by element, and grows as usual.
    FileBufferAllocator select_on_container_copy_construction() const { return {}; }

    template <typename U> bool operator==(const FileBufferAllocator<U>&) const noexcept {
        return true;
    }

  private:
    bool forOverwrite_ = false;
};

// The bytes of a whole file, as read by ReadRegularFile.
using FileBytes = std::vector<std::uint8_t, FileBufferAllocator<std::uint8_t>>;

} // namespace quelmo
