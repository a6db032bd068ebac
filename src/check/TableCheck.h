// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of one block table, the one table or a level's, that the
// definition check runs for each: its counts, cells and pattern-table
// pieces (TableCheck.cpp), the game's palettes (PaletteCheck.cpp) and the
// rooms (RoomCheck.cpp). `Table` is the definition itself for the one
// table, or a level's LevelsStr.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "check/CheckSupport.h"
#include "rom/INesHeader.h"
#include "rom/RomImage.h"

namespace quelmo {

inline std::int64_t ChrEnd(const INesHeader& header) {
    return header.chrStart + header.chrBytes;
}

// What a walk over a table's rooms found: each kind of cell counted, with
// the first of them.
struct RoomWalk {
    struct First {
        std::int64_t count = 0;
        std::int32_t room = 0;
        int row = 0;
        int column = 0;
        std::int64_t position = 0;
        void Add(std::int32_t r, int y, int x, std::int64_t p) {
            if (count++ == 0) {
                room = r;
                row = y;
                column = x;
                position = p;
            }
        }
    };
    First outside, beyond, onTable;
};

// The keys a walk over rooms depends on, beside the definition's block
// shape: the rooms', the block count and the table's and attribute bytes'
// places (for a table that is not listed block by block).
using RoomWalkKey =
    std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool, bool,
               bool, std::int64_t, std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t>;
using RoomWalks = std::map<RoomWalkKey, RoomWalk>;

// The one table or one level, as the check sees it, and where its keys are.
struct TableScope {
    std::optional<std::int32_t> level; // none for the one table
    std::string section;
    const MemIniFile* ini = nullptr;
    int sectionLine = 0;            // of the section that counts; 0 when there is none
    RoomWalks* roomWalks = nullptr; // the walks of the levels before, when there are levels
};

// The place of a key of the table: the line of the entry that counts, else
// the line of the section (the key takes its default there).
FindingPlace PlaceIn(const TableScope& scope, std::string key,
                     std::optional<std::int64_t> romPosition = std::nullopt);

// The line of the section of that name that counts; 0 when there is none.
int LineOfSection(const MemIniFile& ini, std::string_view name);

// "Level 2's table" or "The table", to open a sentence.
std::string TableName(const TableScope& scope);

// "Level 2's " or nothing, before a key that opens a sentence.
std::string KeyOwner(const TableScope& scope);

// One flag per byte of an image of `size` bytes: set where a cell of the
// table lies.
std::vector<bool> TableBytes(const TSADataFileStr& def, std::int32_t level, std::int64_t size,
                             FindingList& out);

// The same, and where the blocks' attribute bytes lie.
template <typename Table>
std::vector<bool> TableAndAttributeBytes(const TSADataFileStr& def, const Table& table,
                                         const TableScope& scope, std::int64_t size,
                                         FindingList& out);

// Counts the table cannot be loaded with; true when the table is usable.
bool CheckCounts(const TSADataFileStr& def, const TableScope& scope, std::int32_t blocks,
                 FindingList& out);

// The cells of the table: outside the image, in the CHR area, and shared
// between blocks.
void CheckCells(const TSADataFileStr& def, const TableScope& scope, bool manual,
                const RomImage& rom, const std::optional<INesHeader>& header, FindingList& out);

// The pattern-table pieces: outside the image, or outside the CHR area.
template <typename Table>
void CheckPieces(const Table& table, const TableScope& scope, const RomImage& rom,
                 const std::optional<INesHeader>& header, FindingList& out);

// The game's colours on bytes the table also holds: one byte with two
// meanings, so that editing either changes the other.
template <typename Table>
void CheckPalettesOnTable(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                          const RomImage& rom, FindingList& out);

// The game's colours and the blocks' attribute bytes: outside the image, on
// the table's cells, and colour numbers the NES reads only in part.
template <typename Table>
void CheckGamePalettes(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                       bool countsUsable, const RomImage& rom, FindingList& out);

// The rooms: counts beyond the limits, cells outside the image or naming no
// block, and cells on the table's cells or attribute bytes.
template <typename Table>
void CheckRooms(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                bool countsUsable, const RomImage& rom, FindingList& out);

} // namespace quelmo
