#pragma once

#include <cstdint>
#include <optional>

#include "rom/RomImage.h"

namespace quelmo {

// What an iNES header says about the file: where PRG and CHR ROM lie.
// Positions are file positions (the 16-byte header included).
struct INesHeader {
    std::int64_t prgStart = 16;
    std::int64_t prgBytes = 0; // 16 KiB units of byte 4
    std::int64_t chrStart = 16;
    std::int64_t chrBytes = 0; // 8 KiB units of byte 5; 0 means CHR RAM
    int mapper = 0;            // high nibble of byte 7, low nibble of byte 6
    bool trainer = false;      // bit 2 of byte 6: 512 bytes before PRG

    // The size the header implies: header, trainer, PRG and CHR.
    std::int64_t ImpliedFileSize() const { return chrStart + chrBytes; }
};

// The header when the image starts with "NES" 1Ah and is at least 16 bytes.
std::optional<INesHeader> ReadINesHeader(const RomImage& rom);

// Where a file position lies relative to PRG or CHR ROM.
struct INesOffset {
    enum class Area { Prg, Chr } area = Area::Prg;
    std::int64_t offset = 0;
};

// Nothing for positions in the header, the trainer or past CHR ROM.
std::optional<INesOffset> LocateInINes(const INesHeader& header, std::int64_t position);

} // namespace quelmo
