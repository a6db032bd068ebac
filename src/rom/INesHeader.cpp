#include "rom/INesHeader.h"

namespace quelmo {

std::optional<INesHeader> ReadINesHeader(const RomImage& rom) {
    if (rom.size() < 16 || rom[0] != 'N' || rom[1] != 'E' || rom[2] != 'S' || rom[3] != 0x1A)
        return std::nullopt;
    INesHeader h;
    h.trainer = (rom[6] & 0x04) != 0;
    h.mapper = (rom[7] & 0xF0) | (rom[6] >> 4);
    h.prgStart = 16 + (h.trainer ? 512 : 0);
    h.prgBytes = std::int64_t(rom[4]) * 16384;
    h.chrStart = h.prgStart + h.prgBytes;
    h.chrBytes = std::int64_t(rom[5]) * 8192;
    return h;
}

std::optional<INesOffset> LocateInINes(const INesHeader& header, std::int64_t position) {
    if (position >= header.prgStart && position < header.prgStart + header.prgBytes)
        return INesOffset{INesOffset::Area::Prg, position - header.prgStart};
    if (position >= header.chrStart && position < header.chrStart + header.chrBytes)
        return INesOffset{INesOffset::Area::Chr, position - header.chrStart};
    return std::nullopt;
}

} // namespace quelmo
