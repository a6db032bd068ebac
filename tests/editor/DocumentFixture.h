// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <QString>

#include "editor/QuelmoDocument.h"
#include "EditorFixtures.h"
#include "support/TempDir.h"

namespace quelmo::testing {

// Gives document tests a ready ROM, a two-level definition and a way to compare a document's state
// before and after a step. The locations are hexadecimal: level 0 has 16 blocks of 4 bytes at $10
// to $4F, level 1 has 4 at $50 to $5F, and its pattern table starts one 16-byte tile later.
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
    // An empty bitmap stands for a document without a strip.
    Bitmap32 strip;
    bool editing = false;

    explicit Snapshot(const QuelmoDocument& d)
        : definitionFile(d.DefinitionFileName()), romFile(d.RomFileName()),
          gameName(d.TSADataFile().GameName), numberOfLevels(d.TSADataFile().NumberOfLevels),
          rom(d.RomData()), blocks(d.TSABlocks()), level(d.CurrentLevel()), block(d.CurrentBlock()),
          tile(d.SelectedTile()), columns(d.SelectionColumns()), rows(d.SelectionRows()),
          strip(d.PatternStrip() ? *d.PatternStrip() : Bitmap32()), editing(d.IsEditing()) {}
    // Compares member by member, so a new field is covered once the constructor fills it.
    bool operator==(const Snapshot&) const = default;
};

class DocumentTest : public ::testing::Test {
  protected:
    // Only writes the files; doc stays unopened until a test opens them.
    void SetUp() override {
        romPath = dir.Write("game.nes", TwoTablesRom());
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
        // Places the tile selected just before, so SelectTile must come first; the cell held $8B.
        d.SetCell(1, 1);
    }

    // Declared before doc, so it is destroyed after it.
    TempDir dir;
    QuelmoDocument doc;
    QString romPath;
    QString levelsPath;
};

} // namespace quelmo::testing
