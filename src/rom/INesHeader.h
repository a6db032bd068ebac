// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "definitions/CpuMapping.h"
#include "definitions/Definition.h"
#include "rom/RomImage.h"

namespace quelmo {

// The largest PRG or CHR size read from a header. NES 2.0 sizes in exponent
// form reach 7 * 2^63 bytes; larger ones read as this, far beyond any file,
// so that sums of sizes and positions stay in range.
inline constexpr std::int64_t kMaxINesAreaBytes = std::int64_t(1) << 60;

// What an iNES or NES 2.0 header says about the file: where PRG and CHR ROM
// lie. Positions are file positions (the 16-byte header included).
struct INesHeader {
    std::int64_t prgStart = 16;
    // 16 KiB units of byte 4; in a NES 2.0 header (byte 7 bits 3-2 = 2) the
    // low nibble of byte 9 is their high bits, or, when it is $F, byte 4 is
    // EEEEEEMM for 2^E * (2 * MM + 1) bytes.
    std::int64_t prgBytes = 0;
    std::int64_t chrStart = 16;
    // 8 KiB units of byte 5, in NES 2.0 with the high nibble of byte 9 as
    // PRG has the low one; 0 means CHR RAM.
    std::int64_t chrBytes = 0;
    int mapper = 0;       // high nibble of byte 7, low nibble of byte 6
    bool trainer = false; // bit 2 of byte 6: 512 bytes before PRG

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

// What the CPU mapping needs of the header: PRG's place, size and the mapper.
PrgLayout PrgLayoutOf(const INesHeader& header);

// The same of the image's header; nothing without one.
std::optional<PrgLayout> PrgLayoutOf(const RomImage& rom);

// LoadDefinitionFile with the ROM open (none: nullptr), whose header gives
// cpu: and label: positions their meaning.
void LoadDefinitionForRom(const QString& fileName, TSADataFileStr& def, const RomImage* rom);

} // namespace quelmo
