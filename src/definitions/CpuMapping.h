// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelmo {

// What the ROM's iNES header says about PRG ROM, as the CPU mapping needs
// it: where PRG lies in the file, its size and the mapper number.
struct PrgLayout {
    std::int64_t prgStart = 16;
    std::int64_t prgBytes = 0;
    int mapper = 0;

    bool operator==(const PrgLayout&) const = default;
};

// The PrgBankSize a mapper implies, in KiB (8, 16 or 32); nothing for
// mappers Quelmo does not know, which then need the key. NROM-like boards
// without PRG banking give 16 for 16 KiB of PRG and 32 otherwise.
std::optional<int> DefaultPrgBankKiB(const PrgLayout& layout);

// How CPU addresses $8000-$FFFF meet PRG ROM: the window is cut into
// bankBytes windows, each showing a fixed bank or any bank.
struct CpuMapping {
    PrgLayout layout;
    std::int64_t bankBytes = 16384;
    std::int64_t bankCount = 1;      // PRG / bankBytes, at least 1
    std::vector<std::int64_t> fixed; // per window from $8000: its bank, or -1 (switchable)
    bool defaultLayout = true;       // fixed windows as the mapper has them

    // The CPU address of PRG offset `offset` when only one address shows it
    // and no bank is needed: "$AB46"; in a switchable window "3:$AB46";
    // nothing outside PRG. NROM's mirror at $C000 shows as $8000-$BFFF.
    std::optional<std::string> CpuText(std::int64_t offset) const;
};

// The mapping for `layout`; bankKiB is PrgBankSize when given. Raises
// QuelmoError when the mapper needs the key and has none, or the key is not
// 8, 16 or 32 (the message names the key, the value and the fix).
CpuMapping MakeCpuMapping(const PrgLayout& layout, std::optional<int> bankKiB);

// Where a CPU address lies in PRG: its offset, or why it has none.
struct CpuResolution {
    std::optional<std::int64_t> prgOffset;
    enum class Problem { None, OutsidePrg, Ambiguous } problem = Problem::None;
    std::string why; // for people: what is wrong and the fix
};

// The PRG offset of `address` in `bank` (or in the fixed bank its window
// shows when no bank is given).
CpuResolution ResolveCpu(const CpuMapping& mapping, std::int64_t address,
                         std::optional<std::int64_t> bank);

} // namespace quelmo
