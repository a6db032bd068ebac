// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quelmo {

// The one description of the definition format's keys. The reader reads
// every key through its row here, the check takes from it which keys exist,
// where and in what notation, and a test holds docs/definition-format.md to
// it. A new key is one row here, its record field and the line that reads it.

inline constexpr std::string_view kGeneralSection = "General";
inline constexpr std::string_view kLevelSectionPrefix = "Level"; // [Level0], [Level1], ...

// Where a key is read.
enum class KeySections {
    General,            // [General], whatever the mode; holds for every level
    GeneralAndLevel,    // [General] for the one table, and each level section
                        // for its own, where an absent key takes the default
    GeneralOverridable, // [General]; a level section may give it for its own
                        // table, and its value replaces [General]'s there
    Table,              // the table's own: [General] when NumberOfLevels is 0,
                        // otherwise each level section
    OneTable,           // [General], only when NumberOfLevels is 0
    Level,              // level sections only
};

// The kinds of section a key can be read in.
enum class KeyPlace {
    General,  // [General], whatever the mode
    OneTable, // [General] when NumberOfLevels is 0, for the one table
    Level,    // a level section in use
};

bool ReadIn(KeySections sections, KeyPlace place);

enum class KeyNotation {
    Text,    // taken as written
    Hex,     // strict hexadecimal: an empty or malformed value fails the load
    Integer, // decimal or prefixed hex: malformed gives the default, silently
    Switch,  // an integer, 0 off and anything else on
    Choice,  // one of `choices`, any letter case; anything else fails the load
};

struct DefinitionKey {
    std::string_view name{}; // for a numbered key, the name before its number
    KeySections sections = KeySections::General;
    KeyNotation notation = KeyNotation::Text;
    std::string_view defaultText{}; // as written in a file; switches as 0 or 1
    bool eightBits = false;         // the field keeps the low 8 bits of the number
    // A numbered key is written name + n for n from firstNumber on, and read
    // for as many n as countKey says.
    std::string_view countKey{};
    int firstNumber = 0;
    bool unused = false;                       // read and kept, but nothing in Quelmo acts on it
    bool position = false;                     // a file position: also cpu: and label: notations
    std::array<std::string_view, 4> choices{}; // for KeyNotation::Choice
    std::string_view meaning{};

    bool Numbered() const { return !countKey.empty(); }
};

// Every key, in the order the check offers them as suggestions: each row is
// the key's name in code and its description. The key:: constants and
// kDefinitionKeys both come from this one list, so no key can be missing
// from the table the reader, the check and the docs test walk.
#define QUELMO_DEFINITION_KEYS(X)                                                                  \
    X(GameName, .name = "GameName",                                                                \
      .meaning = "shown above the editor; when empty, the ROM's file name is shown")               \
    X(Format, .name = "Format", .unused = true, .meaning = "kept, but nothing reads it")           \
    X(TSADataHeight, .name = "TSADataHeight", .notation = KeyNotation::Integer,                    \
      .defaultText = "1", .eightBits = true, .meaning = "tile rows of a block")                    \
    X(TSADataWidth, .name = "TSADataWidth", .notation = KeyNotation::Integer, .defaultText = "1",  \
      .eightBits = true, .meaning = "tile columns of a block")                                     \
    X(SkipBytesBeforeTSA, .name = "SkipBytesBeforeTSA", .notation = KeyNotation::Integer,          \
      .defaultText = "0", .meaning = "added to the position before each block's first cell")       \
    X(SkipBytesAfterTSA, .name = "SkipBytesAfterTSA", .notation = KeyNotation::Integer,            \
      .defaultText = "0", .meaning = "added after each block's last cell and its step")            \
    X(SkipBytesBetweenEachTSAByte, .name = "SkipBytesBetweenEachTSAByte",                          \
      .notation = KeyNotation::Integer, .defaultText = "0",                                        \
      .meaning = "the step from one cell of a block to the next; 1 or less means 1")               \
    X(TSABlockSizeMultiplier, .name = "TSABlockSizeMultiplier", .notation = KeyNotation::Integer,  \
      .defaultText = "2", .eightBits = true, .meaning = "zoom of the block view")                  \
    X(PaletteByte1, .name = "PaletteByte1", .notation = KeyNotation::Hex, .defaultText = "0F",     \
      .eightBits = true, .meaning = "NES colour of pixel value 0")                                 \
    X(PaletteByte2, .name = "PaletteByte2", .notation = KeyNotation::Hex, .defaultText = "27",     \
      .eightBits = true, .meaning = "NES colour of pixel value 1")                                 \
    X(PaletteByte3, .name = "PaletteByte3", .notation = KeyNotation::Hex, .defaultText = "02",     \
      .eightBits = true, .meaning = "NES colour of pixel value 2")                                 \
    X(PaletteByte4, .name = "PaletteByte4", .notation = KeyNotation::Hex, .defaultText = "16",     \
      .eightBits = true, .meaning = "NES colour of pixel value 3")                                 \
    X(LoadColumnsFirst, .name = "LoadColumnsFirst", .notation = KeyNotation::Switch,               \
      .defaultText = "0", .unused = true, .meaning = "kept, but nothing reads it")                 \
    X(DisableLightBulb, .name = "DisableLightBulb", .notation = KeyNotation::Switch,               \
      .defaultText = "0", .unused = true, .meaning = "kept, but nothing reads it")                 \
    X(NumberOfBlocksToLoad, .name = "NumberOfBlocksToLoad",                                        \
      .sections = KeySections::GeneralAndLevel, .notation = KeyNotation::Integer,                  \
      .defaultText = "1", .meaning = "blocks of the table")                                        \
    X(NumberOfLevels, .name = "NumberOfLevels", .notation = KeyNotation::Integer,                  \
      .defaultText = "0",                                                                          \
      .meaning = "0: one table in [General]; N: levels [Level0] to [LevelN-1]; negative: none")    \
    X(CellOrder, .name = "CellOrder", .notation = KeyNotation::Choice, .defaultText = "Rows",      \
      .choices = {"Rows", "Columns"}, .meaning = "the order of a block's cells in the file")       \
    X(RomCRC32, .name = "RomCRC32", .notation = KeyNotation::Hex,                                  \
      .meaning =                                                                                   \
          "CRC-32 of the ROM file the definition was written for; when absent, not compared")      \
    X(Labels, .name = "Labels",                                                                    \
      .meaning = "the game's labels files beside the definition, separated by ;, for label: "      \
                 "positions")                                                                      \
    X(PrgBankSize, .name = "PrgBankSize", .notation = KeyNotation::Integer,                        \
      .meaning = "KiB of the PRG banks the mapper switches, 8, 16 or 32, for cpu: and label: "     \
                 "positions; when absent, the mapper's")                                           \
    X(BackgroundPaletteLocation, .name = "BackgroundPaletteLocation",                              \
      .sections = KeySections::GeneralOverridable, .notation = KeyNotation::Hex, .position = true, \
      .meaning = "file position of the game's 16 background colours, palette 0 first; "            \
                 "when absent, PaletteByte1-4 colour everything")                                  \
    X(AttributeLocation, .name = "AttributeLocation", .sections = KeySections::GeneralOverridable, \
      .notation = KeyNotation::Hex, .position = true,                                              \
      .meaning =                                                                                   \
          "file position of block 0's attribute byte; when absent, every block uses palette 0")    \
    X(AttributeStep, .name = "AttributeStep", .sections = KeySections::GeneralOverridable,         \
      .notation = KeyNotation::Integer, .defaultText = "1",                                        \
      .meaning = "bytes from one block's attribute byte to the next one's")                        \
    X(AttributeFormat, .name = "AttributeFormat", .sections = KeySections::GeneralOverridable,     \
      .notation = KeyNotation::Choice, .defaultText = "Palette",                                   \
      .choices = {"Palette", "Quadrants"},                                                         \
      .meaning = "Palette: bits 1-0 are the block's palette; Quadrants: two bits per 2x2 quarter") \
    X(RoomLocation, .name = "RoomLocation", .sections = KeySections::GeneralOverridable,           \
      .notation = KeyNotation::Hex, .position = true,                                              \
      .meaning = "file position of room 0's first cell; when absent, there are no rooms")          \
    X(RoomWidth, .name = "RoomWidth", .sections = KeySections::GeneralOverridable,                 \
      .notation = KeyNotation::Integer, .defaultText = "16",                                       \
      .meaning = "cells of a room's row, 1-255")                                                   \
    X(RoomHeight, .name = "RoomHeight", .sections = KeySections::GeneralOverridable,               \
      .notation = KeyNotation::Integer, .defaultText = "15", .meaning = "rows of a room, 1-255")   \
    X(NumberOfRooms, .name = "NumberOfRooms", .sections = KeySections::GeneralOverridable,         \
      .notation = KeyNotation::Integer, .defaultText = "1", .meaning = "rooms of the table")       \
    X(RoomStep, .name = "RoomStep", .sections = KeySections::GeneralOverridable,                   \
      .notation = KeyNotation::Integer,                                                            \
      .meaning =                                                                                   \
          "bytes from one room's first cell to the next room's; when absent, width x height "      \
          "(rows, or columns, x RoomLineStep)")                                                    \
    X(RoomLineStep, .name = "RoomLineStep", .sections = KeySections::GeneralOverridable,           \
      .notation = KeyNotation::Integer,                                                            \
      .meaning = "bytes from one stored row of a room to the next (a column, with Columns), 1 or " \
                 "more; when absent, the width (the height)")                                      \
    X(RoomCellOrder, .name = "RoomCellOrder", .sections = KeySections::GeneralOverridable,         \
      .notation = KeyNotation::Choice, .defaultText = "Rows", .choices = {"Rows", "Columns"},      \
      .meaning = "the order of a room's cells in the file")                                        \
    X(NumberOfPatternTableLocations, .name = "NumberOfPatternTableLocations",                      \
      .sections = KeySections::Table, .notation = KeyNotation::Hex, .defaultText = "0",            \
      .meaning = "0: one 256-tile pattern table; N: N pieces")                                     \
    X(PatternTableLocation, .name = "PatternTableLocation", .sections = KeySections::Table,        \
      .notation = KeyNotation::Hex, .defaultText = "0", .position = true,                          \
      .meaning = "file position of the one pattern table; when 0, PatternTableLocation1's")        \
    X(TSADataLocation, .name = "TSADataLocation", .sections = KeySections::Table,                  \
      .notation = KeyNotation::Hex, .defaultText = "0", .position = true,                          \
      .meaning = "file position of the table")                                                     \
    X(ManuallySpecifyBlockLocations, .name = "ManuallySpecifyBlockLocations",                      \
      .sections = KeySections::Table, .notation = KeyNotation::Switch, .defaultText = "0",         \
      .meaning = "on: each block's position is listed")                                            \
    X(LevelName, .name = "LevelName", .sections = KeySections::Level,                              \
      .meaning = "shown after the game name")                                                      \
    X(PatternTableLocationN, .name = "PatternTableLocation", .sections = KeySections::Table,       \
      .notation = KeyNotation::Hex, .defaultText = "0",                                            \
      .countKey = "NumberOfPatternTableLocations", .firstNumber = 1, .position = true,             \
      .meaning = "file position of piece n")                                                       \
    X(PatternTableNumberOfTilesN, .name = "PatternTableNumberOfTiles",                             \
      .sections = KeySections::OneTable, .notation = KeyNotation::Hex, .defaultText = "0",         \
      .countKey = "NumberOfPatternTableLocations", .firstNumber = 1,                               \
      .meaning = "tiles taken from piece n")                                                       \
    X(LevelPatternTableNumberOfTilesN, .name = "PatternTableNumberOfTiles",                        \
      .sections = KeySections::Level, .notation = KeyNotation::Integer, .defaultText = "255",      \
      .countKey = "NumberOfPatternTableLocations", .firstNumber = 1,                               \
      .meaning = "tiles taken from piece n")                                                       \
    X(ManualBlockN, .name = "ManualBlock", .sections = KeySections::Table,                         \
      .notation = KeyNotation::Integer, .defaultText = "0", .countKey = "NumberOfBlocksToLoad",    \
      .firstNumber = 0, .position = true, .meaning = "when listed: the position of block n")

namespace key {

#define QUELMO_DEFINITION_KEY_ROW(id, ...) inline constexpr DefinitionKey id{__VA_ARGS__};
QUELMO_DEFINITION_KEYS(QUELMO_DEFINITION_KEY_ROW)
#undef QUELMO_DEFINITION_KEY_ROW

} // namespace key

inline constexpr const DefinitionKey* kDefinitionKeys[] = {
#define QUELMO_DEFINITION_KEY_POINTER(id, ...) &key::id,
    QUELMO_DEFINITION_KEYS(QUELMO_DEFINITION_KEY_POINTER)
#undef QUELMO_DEFINITION_KEY_POINTER
};

// The key of that name read in `place`, ignoring letter case; numbered keys
// are found by their full name (ManualBlock7). Nothing when no key of that
// name is read there.
struct FoundKey {
    const DefinitionKey* key = nullptr;
    std::int64_t number = 0; // of a numbered key
};
[[nodiscard]] std::optional<FoundKey> FindDefinitionKey(std::string_view name, KeyPlace place);

// The name of key n of a numbered key: ManualBlock7.
std::string NumberedKeyName(const DefinitionKey& key, std::int64_t n);

// "hex", "integer, 8 bits", "text, any case": the notation as the guide names it.
std::string NotationText(const DefinitionKey& key);

// The default as the guide gives it: "empty", "off", "0F", "Rows"; "none" for a
// number without a default, which is then absent.
std::string DefaultText(const DefinitionKey& key);

// The choices of a Choice key: "Rows or Columns", "A, B or C".
std::string ChoiceList(const DefinitionKey& key);

// "CellOrder must be Rows or Columns, not 'X'.": why a choice fails the load.
std::string ChoiceError(const DefinitionKey& key, std::string_view value);

// The index of `value` among the key's choices, ignoring letter case.
[[nodiscard]] std::optional<int> ChoiceIndex(const DefinitionKey& key, std::string_view value);

} // namespace quelmo
