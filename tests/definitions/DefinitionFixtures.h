// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the definition reader share: loading a text or a file
// and catching the error, and a record with every field already filled in.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "support/TempDir.h"

namespace quelmo::testing {

using Ints = std::vector<std::int32_t>;

// Every entry of a list, front to back.
inline Ints EntriesOf(const NumberedList<std::int32_t>& list) {
    Ints values;
    for (std::size_t i = 0; i < list.size(); ++i)
        values.push_back(list[i]);
    return values;
}

// Loads the file into `def`; returns the error text, or an empty text when
// the load finished.
inline std::string LoadFile(const QString& path, TSADataFileStr& def) {
    try {
        LoadDefinitionFile(path, def);
    } catch (const QuelmoError& e) {
        return e.what();
    }
    return {};
}

// Loads `text` as a definition file into `def`, as LoadFile does.
inline std::string LoadText(const std::string& text, TSADataFileStr& def) {
    TempDir dir;
    return LoadFile(dir.Write("def.ini", text), def);
}

// A record as an earlier definition with one table may have left it.
inline TSADataFileStr OldRecord() {
    TSADataFileStr def;
    def.GameName = "old";
    def.PaletteByte1 = def.PaletteByte2 = def.PaletteByte3 = def.PaletteByte4 = 0x11;
    def.TSABlockSizeMultiplier = 9;
    def.NumberOfLevels = 7;
    def.TSADataHeight = def.TSADataWidth = 9;
    def.CellOrder = CellOrderKind::Columns;
    def.NumberOfPatternTableLocations = 6;
    def.PatternTableLocations = {101, 102, 103, 104, 105, 106};
    def.PatternTableTileCounts = {201, 202, 203, 204, 205, 206};
    def.TSADataLocation = 301;
    def.NumberOfBlocksToLoad = 9;
    def.ManuallySpecifyBlockLocations = true;
    def.ManualBlocks = {401, 402};
    LevelsStr level;
    level.LevelName = "old level";
    level.NumberOfPatternTableLocations = 3;
    level.PatternTableLocations = {501, 502, 503};
    level.PatternTableTileCounts = {601, 602, 603};
    level.TSADataLocation = 701;
    level.NumberOfBlocksToLoad = 9;
    level.ManuallySpecifyBlockLocations = true;
    level.ManualBlocks = {801, 802};
    def.Levels = {level, level};
    return def;
}

} // namespace quelmo::testing
