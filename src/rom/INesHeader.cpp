// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/INesHeader.h"

#include <algorithm>

namespace quelmo {

namespace {

// One area's size from its size byte, its NES 2.0 high nibble (none in an
// iNES header) and its unit.
std::int64_t AreaBytes(std::uint8_t size, std::optional<std::uint8_t> msb, std::int64_t unit) {
    if (!msb)
        return std::int64_t(size) * unit;
    if (*msb != 0x0F)
        return (std::int64_t(*msb) << 8 | size) * unit;
    const int exponent = size >> 2;
    const std::int64_t multiplier = 2 * (size & 0x03) + 1;
    // Shifted only when the result stays within the cap.
    if ((kMaxINesAreaBytes >> exponent) < multiplier)
        return kMaxINesAreaBytes;
    return multiplier << exponent;
}

} // namespace

std::optional<INesHeader> ReadINesHeader(const RomImage& rom) {
    if (rom.size() < 16 || rom[0] != 'N' || rom[1] != 'E' || rom[2] != 'S' || rom[3] != 0x1A)
        return std::nullopt;
    INesHeader h;
    // An old dumping tool wrote its name, "DiskDude!", over bytes 7-15; such a
    // byte 7 is no flags, and emulators take it as 0 (else the mapper is 64+).
    static constexpr char kDiskDude[] = "DiskDude!";
    const bool diskDude = std::equal(kDiskDude, kDiskDude + 9, rom.begin() + 7);
    const std::uint8_t flags7 = diskDude ? 0 : rom[7];
    h.trainer = (rom[6] & 0x04) != 0;
    h.mapper = (flags7 & 0xF0) | (rom[6] >> 4);
    h.prgStart = 16 + (h.trainer ? 512 : 0);
    const bool nes2 = (flags7 & 0x0C) == 0x08;
    h.prgBytes =
        AreaBytes(rom[4], nes2 ? std::optional<std::uint8_t>(rom[9] & 0x0F) : std::nullopt, 16384);
    h.chrStart = h.prgStart + h.prgBytes;
    h.chrBytes =
        AreaBytes(rom[5], nes2 ? std::optional<std::uint8_t>(rom[9] >> 4) : std::nullopt, 8192);
    return h;
}

std::optional<INesOffset> LocateInINes(const INesHeader& header, std::int64_t position) {
    if (position >= header.prgStart && position < header.prgStart + header.prgBytes)
        return INesOffset{INesOffset::Area::Prg, position - header.prgStart};
    if (position >= header.chrStart && position < header.chrStart + header.chrBytes)
        return INesOffset{INesOffset::Area::Chr, position - header.chrStart};
    return std::nullopt;
}

PrgLayout PrgLayoutOf(const INesHeader& header) {
    return PrgLayout{header.prgStart, header.prgBytes, header.mapper};
}

std::optional<PrgLayout> PrgLayoutOf(const RomImage& rom) {
    const auto header = ReadINesHeader(rom);
    if (!header)
        return std::nullopt;
    return PrgLayoutOf(*header);
}

void LoadDefinitionForRom(const QString& fileName, TSADataFileStr& def, const RomImage* rom) {
    LoadDefinitionFile(fileName, def, rom != nullptr, rom ? PrgLayoutOf(*rom) : std::nullopt);
}

} // namespace quelmo
