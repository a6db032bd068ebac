// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "definitions/NumberedList.h"
#include "definitions/Positions.h"

namespace quelmo {

class MemIniFile;

// How a block's attribute byte gives the palettes of its cells: bits 1-0
// for the whole block, or the NES layout of two bits per 2x2 quarter.
enum class AttributeFormatKind { Palette, Quadrants };

// Where the game keeps its colours and each block's palette. [General] gives
// them; a level section may replace any of them for its own table.
struct GamePaletteKeys {
    std::optional<std::int32_t> BackgroundPaletteLocation; // absent: PaletteByte1-4 only
    std::optional<std::int32_t> AttributeLocation;         // absent: palette 0 everywhere
    std::int32_t AttributeStep = 1;
    AttributeFormatKind AttributeFormat = AttributeFormatKind::Palette;

    bool operator==(const GamePaletteKeys&) const = default;
};

// The order in which the walk over a block visits its cells: row by row
// (each row left to right), or column by column (each column top to bottom).
enum class CellOrderKind { Rows, Columns };

// Where the game keeps its rooms: grids of block numbers, one byte a cell.
// [General] gives them; a level section may replace any of them for its own
// rooms.
struct RoomKeys {
    std::optional<std::int32_t> RoomLocation; // absent: no rooms
    std::int32_t RoomWidth = 16;
    std::int32_t RoomHeight = 15;
    std::int32_t NumberOfRooms = 1;
    std::optional<std::int32_t> RoomStep; // absent: lines x RoomLineStep
    // Bytes from one stored row to the next (a column, with Columns); absent:
    // the width (the height).
    std::optional<std::int32_t> RoomLineStep;
    CellOrderKind RoomCellOrder = CellOrderKind::Rows;

    bool operator==(const RoomKeys&) const = default;
};

// One level of a definition with levels. Names are kept as the file's bytes.
struct LevelsStr {
    std::string LevelName;
    std::int32_t NumberOfPatternTableLocations = 0;
    NumberedList<std::int32_t> PatternTableLocations;
    NumberedList<std::int32_t> PatternTableTileCounts;
    std::int32_t TSADataLocation = 0;
    std::int32_t NumberOfBlocksToLoad = 0;
    bool ManuallySpecifyBlockLocations = false;
    NumberedList<std::int32_t> ManualBlocks;
    GamePaletteKeys GamePalettes; // [General]'s where the section gives none
    RoomKeys Rooms;               // likewise

    bool operator==(const LevelsStr&) const = default;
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
    bool LoadColumnsFirst = false; // read and kept, but it changes nothing
    CellOrderKind CellOrder = CellOrderKind::Rows;
    std::int32_t TSADataLocation = 0;
    std::int32_t NumberOfPatternTableLocations = 0;
    NumberedList<std::int32_t> PatternTableLocations;
    NumberedList<std::int32_t> PatternTableTileCounts;
    std::int32_t NumberOfBlocksToLoad = 0;
    bool ManuallySpecifyBlockLocations = false;
    NumberedList<std::int32_t> ManualBlocks;
    NumberedList<LevelsStr> Levels;
    bool DisableLightBulb = false;
    // The CRC-32 of the ROM file the definition was written for, when given.
    std::optional<std::uint32_t> RomCRC32;
    GamePaletteKeys GamePalettes; // [General]'s
    RoomKeys Rooms;               // [General]'s
    // The labels files beside the definition, as written (separated by ";"),
    // and the PRG bank size in KiB; both serve cpu: and label: positions.
    std::string Labels;
    std::optional<std::int32_t> PrgBankSize;
    // Some position is written as cpu: or label:: it depends on the ROM, and
    // without one open it reads as 0 until the definition is loaded with one.
    bool UsesRomPositions = false;

    bool operator==(const TSADataFileStr&) const = default;
};

// Levels are in use when NumberOfLevels > 0.
inline bool LevelsInUse(const TSADataFileStr& def) {
    return def.NumberOfLevels > 0;
}

// The level that supplies the current table, or nullptr when levels are not
// in use or `currentLevel` names no level.
const LevelsStr* CurrentLevelOf(const TSADataFileStr& def, std::int32_t currentLevel);

// The current block count: the current level's when levels are in use, else
// the definition's own. 0 when levels are in use but `currentLevel` names no
// level, and when NumberOfLevels is negative (no table at all).
std::int32_t CurrentBlockCount(const TSADataFileStr& def, std::int32_t currentLevel);

// The game-palette keys of the current table: the current level's when levels
// are in use (an empty set when `currentLevel` names no level), else [General]'s.
const GamePaletteKeys& CurrentGamePalettes(const TSADataFileStr& def, std::int32_t currentLevel);

// The room keys of the current table: the current level's when levels are in
// use (no rooms when `currentLevel` names no level), else [General]'s.
const RoomKeys& CurrentRoomKeys(const TSADataFileStr& def, std::int32_t currentLevel);

// Reads the file into `def`, key by key; each value is stored before the next
// key is read, so on an error the fields read so far keep their new values and
// the rest keep their old ones. Fields the file's mode does not read are left
// as they were. Memory and time grow with the file's size, not with the
// counts it states. Raises what MemIniFile::FromFile raises (then `def` is
// unchanged), "Range check error" for a count whose entries would take 2 GB
// or more (or is negative), the notation errors of the values, and
// "CellOrder must be Rows or Columns, not '<value>'." and
// "AttributeFormat must be Palette or Quadrants, not '<value>'.". Where a
// section has RoomLocation (its own or [General]'s), a negative NumberOfRooms
// or a RoomWidth or RoomHeight outside 1-255 raises "Range check error", and
// RoomCellOrder fails as CellOrder does; without it the room keys are not read.
//
// Positions written as cpu: or label: are resolved with `rom`, the open
// ROM's PRG layout (none without an iNES header), and the labels files
// beside `fileName`; without a ROM (`romOpen` false) they read as 0; either way
// UsesRomPositions is set. Their errors (PositionError) name the key, the
// value and the fix.
void LoadDefinitionFile(const QString& fileName, TSADataFileStr& def, bool romOpen = false,
                        const std::optional<PrgLayout>& rom = std::nullopt);

// How a value that stops the load is taken: as an error, or (for the check,
// which reports it) as the key's default.
enum class DefinitionReading { Strict, Lenient };

// As LoadDefinitionFile, from the file's text. Read leniently, a malformed
// hexadecimal value or choice gives the key's default instead of raising;
// counts beyond the limits still raise.
// Read leniently, a notation that does not resolve gives the key's default.
void LoadDefinition(const MemIniFile& ini, TSADataFileStr& def, DefinitionReading reading,
                    const PositionSource& source = {});

// Sets PaletteByte1..4 of the file's [General] to those of `def`, as two
// upper-case hex digits, and replaces the file atomically; every other byte
// stays (see MemIniFile::WriteString). A missing or empty file is written
// holding [General], the four entries and an empty line. Raises what MemIniFile::FromFile and
// UpdateFile raise; the file is then left as it was.
void SavePaletteConfig(const QString& fileName, const TSADataFileStr& def);

// Sets RomCRC32 of the file's [General] to `crc` as eight upper-case hex
// digits, the same way: only that value changes, or one line is added.
void WriteRomCrc32(const QString& fileName, std::uint32_t crc);

// The same, but only PaletteByte<k> with `which[k - 1]` set is written (all
// four into a missing or empty file), so that another program's change to
// another of them stays. With none to write, a file with bytes is not touched.
void SavePaletteConfig(const QString& fileName, const TSADataFileStr& def,
                       const std::array<bool, 4>& which);

} // namespace quelmo
