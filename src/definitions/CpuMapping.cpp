// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/CpuMapping.h"

#include <algorithm>

#include "definitions/Error.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Translates between offsets in PRG ROM and the CPU addresses that show them. MakeCpuMapping
// settles the bank size, cuts the 32 KiB from $8000 into windows of that size and records in
// `fixed` the bank each one shows, or -1. CpuText goes from offset to address and ResolveCpu from
// address to offset, both reading that table without changing it. A mapping must come from
// MakeCpuMapping before ResolveCpu uses it, since `fixed` is empty in a default-constructed one
// and is indexed by window.
constexpr std::int64_t kCpuPrgStart = 0x8000;
constexpr std::int64_t kCpuWindowBytes = 0x8000;
constexpr std::int64_t kKiB = 1024;

// Boards that never switch PRG: their banks are fixed where they lie.
bool WithoutPrgBanking(int mapper) {
    switch (mapper) {
    case 0:   // NROM
    case 3:   // CNROM
    case 13:  // CPROM
    case 87:  // CNROM-like, J87
    case 185: // CNROM with copy protection
        return true;
    default:
        return false;
    }
}

std::string CpuHex(std::int64_t address) {
    return "$" + HexText(std::uint32_t(address), 4);
}

} // namespace

std::optional<int> DefaultPrgBankKiB(const PrgLayout& layout) {
    if (WithoutPrgBanking(layout.mapper))
        return layout.prgBytes <= 16 * kKiB ? 16 : 32;
    switch (layout.mapper) {
    case 1: // MMC1
    case 2: // UxROM
        return 16;
    case 4: // MMC3
        return 8;
    case 7: // AxROM
        return 32;
    default:
        return std::nullopt;
    }
}

CpuMapping MakeCpuMapping(const PrgLayout& layout, std::optional<int> bankKiB) {
    const std::optional<int> mapperDefault = DefaultPrgBankKiB(layout);
    // Checked before the mapper, so a bad key is reported as such even when the mapper is unknown
    // too.
    if (bankKiB && *bankKiB != 8 && *bankKiB != 16 && *bankKiB != 32)
        throw QuelmoError("PrgBankSize=" + std::to_string(*bankKiB) +
                          " is no PRG bank size: write 8, 16 or 32 (KiB)");
    if (!bankKiB && !mapperDefault)
        throw QuelmoError("The ROM's mapper " + std::to_string(layout.mapper) +
                          " is not one whose PRG banks Quelmo knows: add PrgBankSize=8, 16 or 32 "
                          "to [General], the size in KiB of the banks the mapper switches");
    CpuMapping mapping;
    mapping.layout = layout;
    const int kib = bankKiB.value_or(*mapperDefault);
    mapping.bankBytes = kib * kKiB;
    // PRG smaller than one bank still counts as one bank, which keeps `last` at 0 or more and the
    // modulo below away from zero.
    mapping.bankCount = std::max<std::int64_t>(1, layout.prgBytes / mapping.bankBytes);
    // A key that repeats the mapper's own size keeps its fixed windows; another size leaves them
    // all switchable, unless the board has no banking.
    mapping.defaultLayout = mapperDefault && kib == *mapperDefault;
    const std::int64_t windows = kCpuWindowBytes / mapping.bankBytes;
    mapping.fixed.assign(std::size_t(windows), -1);
    const std::int64_t last = mapping.bankCount - 1;
    // The banks repeat when PRG is smaller than the range: 16 KiB in 16 KiB banks gives 0, 0,
    // while 32 KiB in 8 KiB banks gives 0, 1, 2, 3.
    if (WithoutPrgBanking(layout.mapper)) {
        for (std::int64_t w = 0; w < windows; ++w)
            mapping.fixed[std::size_t(w)] = w % mapping.bankCount;
    } else if (mapping.defaultLayout) {
        switch (layout.mapper) {
        case 1:
        case 2:
            // The default size here is 16 KiB, so there are two windows and index 1 is $C000.
            mapping.fixed[1] = last;
            break;
        case 4:
            // With 256 KiB in 8 KiB banks, $C000 shows bank 30 and $E000 bank 31. The clamp
            // matters for a single bank, which both windows then show.
            mapping.fixed[2] = std::max<std::int64_t>(0, last - 1);
            mapping.fixed[3] = last;
            break;
        default:
            break;
        }
    }
    return mapping;
}

std::optional<std::string> CpuMapping::CpuText(std::int64_t offset) const {
    if (offset < 0 || offset >= layout.prgBytes)
        return std::nullopt;
    const std::int64_t bank = offset / bankBytes;
    const std::int64_t inBank = offset % bankBytes;
    int switchable = 0;
    std::int64_t switchableWindow = 0;
    // A fixed window wins over a switchable one, and the lowest wins among mirrors. The loop also
    // counts the switchable windows and remembers the first.
    for (std::size_t w = 0; w < fixed.size(); ++w) {
        if (fixed[w] == bank)
            return CpuHex(kCpuPrgStart + std::int64_t(w) * bankBytes + inBank);
        if (fixed[w] < 0 && switchable++ == 0)
            switchableWindow = std::int64_t(w);
    }
    // Mapper 2 with 128 KiB: offset $EB46 is bank 3, $2B46 into it, and only $8000 is switchable,
    // so the text is "3:$AB46". With a single bank the number would say nothing and is left out.
    if (switchable == 1 || (switchable > 0 && bankCount == 1)) {
        const std::string address = CpuHex(kCpuPrgStart + switchableWindow * bankBytes + inBank);
        return bankCount == 1 ? address : std::to_string(bank) + ":" + address;
    }
    return std::nullopt; // several windows may show it
}

CpuResolution ResolveCpu(const CpuMapping& mapping, std::int64_t address,
                         std::optional<std::int64_t> bank) {
    CpuResolution result;
    auto fail = [&](CpuResolution::Problem problem, std::string why) {
        result.problem = problem;
        result.why = std::move(why);
        return result;
    };
    const std::string prgSize = std::to_string(mapping.layout.prgBytes / kKiB) + " KiB";
    if (address < kCpuPrgStart || address >= kCpuPrgStart + kCpuWindowBytes)
        return fail(CpuResolution::Problem::OutsidePrg,
                    CpuHex(address) + " is not in PRG ROM, which the CPU sees at $8000-$FFFF");
    const std::int64_t window = (address - kCpuPrgStart) / mapping.bankBytes;
    const std::int64_t inBank = (address - kCpuPrgStart) % mapping.bankBytes;
    // A bank the caller gives takes precedence, even in a fixed window.
    if (!bank && mapping.fixed[std::size_t(window)] >= 0)
        bank = mapping.fixed[std::size_t(window)];
    if (!bank && mapping.bankCount == 1)
        bank = 0;
    if (!bank) {
        std::string candidates;
        // At most eight banks are listed; with 16, the text ends in " to 15".
        const std::int64_t shown = std::min<std::int64_t>(mapping.bankCount, 8);
        for (std::int64_t b = 0; b < shown; ++b)
            candidates += (b ? ", " : "") + std::to_string(b) + " (PRG $" +
                          HexText(std::uint32_t(b * mapping.bankBytes + inBank), 4) + ")";
        if (shown < mapping.bankCount)
            candidates += " to " + std::to_string(mapping.bankCount - 1);
        return fail(CpuResolution::Problem::Ambiguous,
                    CpuHex(address) + " lies in a switchable " +
                        std::to_string(mapping.bankBytes / kKiB) +
                        " KiB bank, so it may be in bank " + candidates +
                        "; give the bank, as cpu:BANK:" + HexText(std::uint32_t(address), 4));
    }
    if (*bank < 0 || *bank >= mapping.bankCount)
        return fail(CpuResolution::Problem::OutsidePrg,
                    "bank " + std::to_string(*bank) + " is not in PRG ROM, whose " + prgSize +
                        " make banks 0 to " + std::to_string(mapping.bankCount - 1) + " of " +
                        std::to_string(mapping.bankBytes / kKiB) + " KiB");
    const std::int64_t offset = *bank * mapping.bankBytes + inBank;
    // Reached only when PRG is shorter than its one bank: with 8 KiB in a 16 KiB bank, $A000 gives
    // offset $2000, just past the end.
    if (offset >= mapping.layout.prgBytes)
        return fail(CpuResolution::Problem::OutsidePrg,
                    CpuHex(address) + " lies past the end of PRG ROM (" + prgSize + ")");
    result.prgOffset = offset;
    return result;
}

} // namespace quelmo
