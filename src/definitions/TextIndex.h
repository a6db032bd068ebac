// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "definitions/LargeMemory.h"
#include "definitions/Notation.h"

namespace quelmo {

// For each text (ignoring ASCII letter case), the index last put with it.
// `textOf(index)` gives an index's text; every call must pass the same
// texts. Open addressing over 32-bit indices: a few bytes per distinct text,
// however many indices share one.
class LastIndexByText {
  public:
    template <typename TextOf> void Put(std::uint32_t index, const TextOf& textOf) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow(textOf);
        std::uint32_t& slot = slots_[SlotOf(textOf(index), textOf)];
        if (slot == kEmpty)
            ++count_;
        slot = index;
    }

    template <typename TextOf>
    [[nodiscard]] std::optional<std::uint32_t> Find(std::string_view text,
                                                    const TextOf& textOf) const {
        if (slots_.empty())
            return std::nullopt;
        const std::uint32_t index = slots_[SlotOf(text, textOf)];
        return index == kEmpty ? std::nullopt : std::optional<std::uint32_t>(index);
    }

    void Clear() {
        slots_.clear();
        count_ = 0;
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    // The slot that holds the text's index, or the empty slot where it goes.
    template <typename TextOf>
    std::size_t SlotOf(std::string_view text, const TextOf& textOf) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = HashIgnoringCase(text) & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots_[at];
            if (slot == kEmpty || SameTextIgnoringCase(textOf(slot), text))
                return at;
        }
    }

    template <typename TextOf> void Grow(const TextOf& textOf) {
        std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> old(
            std::max<std::size_t>(16, slots_.size() * 2), kEmpty);
        old.swap(slots_);
        for (std::uint32_t index : old)
            if (index != kEmpty)
                slots_[SlotOf(textOf(index), textOf)] = index;
    }

    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> slots_;
    std::size_t count_ = 0;
};

} // namespace quelmo
