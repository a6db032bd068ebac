// SPDX-License-Identifier: GPL-3.0-or-later
// The stretches where two images differ, as both patch writers take them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "patch/Patch.h"

namespace quelmo {

// Both writers skip the unchanged stretches, which are nearly all of a ROM,
// 64 bytes at a time.

// The first position in [from, to) where the images differ, else `to`.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                            std::size_t to);

// The positions of `modified` that differ from `original`; those past the
// original's end all count as changed.
class Changes {
  public:
    Changes(ByteSpan original, ByteSpan modified)
        : a_(original.data()), b_(modified.data()),
          common_(std::min(original.size(), modified.size())), size_(modified.size()) {}

    std::size_t Size() const { return size_; }

    // The first changed position at or after `from`, else Size().
    std::size_t NextChanged(std::size_t from) const {
        return from >= common_ ? std::min(from, size_) : FirstDifference(a_, b_, from, common_);
    }

    // The first unchanged position at or after `from`, else Size().
    std::size_t NextUnchanged(std::size_t from) const {
        while (from < common_ && a_[from] != b_[from])
            ++from;
        return from < common_ ? from : size_;
    }

    // Calls `stretch(start, end)` for each changed stretch, where gaps of
    // fewer than `gap` unchanged bytes do not end a stretch, and
    // `same(start, end)` for each gap between them.
    void Stretches(std::size_t gap, const std::function<void(std::size_t, std::size_t)>& same,
                   const std::function<void(std::size_t, std::size_t)>& stretch) const {
        std::size_t at = 0;
        std::size_t next = NextChanged(0);
        while (at < size_) {
            if (next > at && same)
                same(at, next);
            at = next;
            if (at >= size_)
                break;
            std::size_t end = NextUnchanged(at);
            next = NextChanged(end);
            while (next < size_ && next - end < gap) {
                end = NextUnchanged(next);
                next = NextChanged(end);
            }
            stretch(at, end);
            at = end;
        }
    }

  private:
    const std::uint8_t* a_;
    const std::uint8_t* b_;
    std::size_t common_;
    std::size_t size_;
};

} // namespace quelmo
