// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <QString>

#include "editor/QuelmoDocument.h"
#include "support/TempDir.h"

namespace quelmo::testing {

// 16 blocks of 2 x 2 at $10 (block b holds 4b..4b+3), a second table of 4
// blocks at $50, and 256 tiles at $60 whose pixels all have value t % 4.
inline std::string MakeRom() {
    std::string rom(0x60, '\0');
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(i);
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(0x50 + i)] = char(0x80 + i);
    for (int t = 0; t < 256; ++t) {
        rom += std::string(8, (t & 1) ? char(0xFF) : char(0));
        rom += std::string(8, (t & 2) ? char(0xFF) : char(0));
    }
    return rom;
}

inline const char* const kTwoLevels = "[General]\nGameName=Quest\nTSADataHeight=2\nTSADataWidth=2\n"
                                      "NumberOfLevels=2\n"
                                      "[Level0]\nPatternTableLocation=60\nTSADataLocation=10\n"
                                      "NumberOfBlocksToLoad=16\n"
                                      "[Level1]\nPatternTableLocation=70\nTSADataLocation=50\n"
                                      "NumberOfBlocksToLoad=4\n";

// What the user can see or save: it must not move when a step fails.
struct Snapshot {
    QString definitionFile, romFile;
    std::string gameName;
    std::int32_t numberOfLevels = 0;
    RomImage rom;
    BlockTable blocks;
    std::int32_t level = 0, block = 0, tile = 0, columns = 0, rows = 0;
    Bitmap32 strip;
    bool editing = false;

    explicit Snapshot(const QuelmoDocument& d)
        : definitionFile(d.DefinitionFileName()), romFile(d.RomFileName()),
          gameName(d.TSADataFile().GameName), numberOfLevels(d.TSADataFile().NumberOfLevels),
          rom(d.RomData()), blocks(d.TSABlocks()), level(d.CurrentLevel()), block(d.CurrentBlock()),
          tile(d.SelectedTile()), columns(d.SelectionColumns()), rows(d.SelectionRows()),
          strip(d.PatternStrip() ? *d.PatternStrip() : Bitmap32()), editing(d.IsEditing()) {}
    bool operator==(const Snapshot&) const = default;
};

class DocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        levelsPath = dir.Write("levels.ini", kTwoLevels);
    }

    // Editing on level 1, block 2, tile 9, with an edit not yet written back.
    void OpenAndMoveAway(QuelmoDocument& d) {
        d.OpenDefinition(levelsPath);
        d.OpenRom(romPath);
        d.NextLevel();
        d.NextBlock();
        d.NextBlock();
        d.SelectTile(9);
        d.SetCell(1, 1);
    }

    TempDir dir;
    QuelmoDocument doc;
    QString romPath;
    QString levelsPath;
};

} // namespace quelmo::testing
