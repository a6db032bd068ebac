// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the definition check share: a small ROM image, a
// definition that gives no finding on it, and the check of a changed copy.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/DefinitionCheck.h"
#include "definitions/Definition.h"
#include "support/TempDir.h"

namespace quelmo::testing {

// An iNES image of one 16 KiB PRG bank and one 8 KiB CHR bank: PRG ROM is
// $10..$400F and CHR ROM $4010..$600F.
inline RomImage MakeRom() {
    RomImage rom(16 + 16384 + 8192, 0);
    const char header[] = "NES\x1A\x01\x01";
    std::copy(header, header + 6, rom.begin());
    return rom;
}

enum class Rom { Good, NoHeader, OneByteLonger };

inline RomImage RomFor(Rom kind) {
    RomImage rom = MakeRom();
    if (kind == Rom::NoHeader)
        rom[0] = 'X';
    if (kind == Rom::OneByteLonger)
        rom.push_back(0);
    return rom;
}

// 16 blocks of 2 x 2 in PRG ROM and a pattern table in CHR ROM: nothing to find.
inline const std::string kGood = "[General]\nGameName=Mini\nTSADataHeight=2\nTSADataWidth=2\n"
                                 "TSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                                 "PatternTableLocation=4010\n";

// The good definition with one line replaced (or added when `from` is empty).
inline std::string Changed(const std::string& from, const std::string& to) {
    std::string text = kGood;
    if (from.empty())
        return text + to;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

inline constexpr std::nullopt_t kNoLevel = std::nullopt;

// Checks `text` against the record loaded from `loaded`, or from `text`
// itself when `loaded` is empty.
inline std::vector<Finding> Check(const std::string& text, const std::string& loaded, Rom rom) {
    TempDir dir;
    TSADataFileStr def;
    LoadDefinitionFile(dir.Write("loaded.ini", loaded.empty() ? text : loaded), def);
    return CheckDefinitionFile(dir.Write("d.ini", text), def, RomFor(rom));
}

} // namespace quelmo::testing
