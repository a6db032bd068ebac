// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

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

} // namespace quelmo
