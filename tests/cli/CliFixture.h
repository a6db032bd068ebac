// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sstream>
#include <string>

#include <QStringList>

#include "cli/Cli.h"
#include "support/TempDir.h"

namespace quelmo::testing {

// An iNES image of one 16 KiB PRG bank and one 8 KiB CHR bank. 16 blocks of
// 2 x 2 at $10 (block b holds 4b..4b+3) and 4 more at $50; CHR ROM
// ($4010..$600F) holds 512 tiles whose bytes vary so every pixel value shows.
inline std::string MakeRom() {
    std::string rom = std::string("NES\x1A\x01\x01", 6) + std::string(10, '\0');
    rom.resize(16 + 16384 + 8192, '\0');
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(i);
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(0x50 + i)] = char(0xC0 + i);
    for (int i = 0; i < 8192; ++i)
        rom[std::size_t(0x4010 + i)] = char((i * 37 + i / 16 * 11) & 0xFF);
    return rom;
}

inline const char* const kOneTable = "[General]\nGameName=Mini\nTSADataHeight=2\nTSADataWidth=2\n"
                                     "PaletteByte1=0F\nPaletteByte2=16\nPaletteByte3=27\n"
                                     "PaletteByte4=30\nTSADataLocation=10\n"
                                     "NumberOfBlocksToLoad=16\nPatternTableLocation=4010\n";

// Level 1's two pieces fill all 256 slots, so the window shows the same
// tiles whichever level it came from.
inline const char* const kTwoLevels =
    "[General]\nGameName=Mini\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
    "[Level0]\nLevelName=Field\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
    "PatternTableLocation=4010\n"
    "[Level1]\nLevelName=Cave\nTSADataLocation=50\nNumberOfBlocksToLoad=4\n"
    "NumberOfPatternTableLocations=2\nPatternTableLocation1=5010\n"
    "PatternTableNumberOfTiles1=128\nPatternTableLocation2=4010\n"
    "PatternTableNumberOfTiles2=128\n";

struct CliResult {
    int status = 0;
    std::string out;
    std::string err;
};

inline CliResult RunTool(QStringList arguments) {
    arguments.prepend(QStringLiteral("quelmo-cli"));
    std::ostringstream out, err;
    CliResult result;
    result.status = RunCli(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

inline std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace quelmo::testing
