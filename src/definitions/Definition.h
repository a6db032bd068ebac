#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

namespace quelmo {

// One level of a definition with levels. Names are kept as the file's bytes.
struct LevelsStr {
    std::string LevelName;
    std::int32_t NumberOfPatternTableLocations = 0;
    std::vector<std::int32_t> PatternTableLocations;
    std::vector<std::int32_t> PatternTableTileCounts;
    std::int32_t TSADataLocation = 0;
    std::int32_t NumberOfBlocksToLoad = 0;
    bool ManuallySpecifyBlockLocations = false;
    std::vector<std::int32_t> ManualBlocks;
};

// The definition record: everything a TSA definition file says about a game.
struct TSADataFileStr {
    std::string GameName;
    std::string Format;
    std::uint8_t PaletteByte1 = 0;
    std::uint8_t PaletteByte2 = 0;
    std::uint8_t PaletteByte3 = 0;
    std::uint8_t PaletteByte4 = 0;
    std::uint8_t TSABlockSizeMultiplier = 0;
    std::int32_t NumberOfLevels = 0;
    std::uint8_t TSADataHeight = 0;
    std::uint8_t TSADataWidth = 0;
    std::int32_t SkipBytesBeforeTSA = 0;
    std::int32_t SkipBytesAfterTSA = 0;
    std::int32_t SkipBytesBetweenEachTSAByte = 0;
    bool LoadColumnsFirst = false;
    std::int32_t TSADataLocation = 0;
    std::int32_t NumberOfPatternTableLocations = 0;
    std::vector<std::int32_t> PatternTableLocations;
    std::vector<std::int32_t> PatternTableTileCounts;
    std::int32_t NumberOfBlocksToLoad = 0;
    bool ManuallySpecifyBlockLocations = false;
    std::vector<std::int32_t> ManualBlocks;
    std::vector<LevelsStr> Levels;
    bool DisableLightBulb = false;
};

// Levels are in use when NumberOfLevels > 0.
inline bool LevelsInUse(const TSADataFileStr& def) { return def.NumberOfLevels > 0; }

// The level that supplies the current table, or nullptr when levels are not
// in use or `currentLevel` names no level.
const LevelsStr* CurrentLevelOf(const TSADataFileStr& def, std::int32_t currentLevel);

// The current block count: the current level's when levels are in use, else
// the definition's own. 0 when levels are in use but `currentLevel` names no
// level, and when NumberOfLevels is negative (no table at all).
std::int32_t CurrentBlockCount(const TSADataFileStr& def, std::int32_t currentLevel);

// Reads the file into `def`, key by key; each value is stored before the next
// key is read, so on an error the fields read so far keep their new values and
// the rest keep their old ones. Fields the file's mode does not read are left
// as they were.
void LoadDefinitionFile(const QString& fileName, TSADataFileStr& def);

// Writes PaletteByte1..4 of `def` into [General] of the file as two upper-case
// hex digits, and rewrites the file atomically.
void SavePaletteConfig(const QString& fileName, const TSADataFileStr& def);

} // namespace quelmo
