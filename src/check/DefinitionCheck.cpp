// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/DefinitionCheck.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <tuple>

#include "check/CheckSupport.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/Notation.h"
#include "rom/BlockTable.h"
#include "rom/Crc32.h"
#include "rom/INesHeader.h"
#include "rom/PatternPieces.h"
#include "rom/Rooms.h"
#include "rom/TableLimits.h"

namespace quelmo {

// --- The finding list and shared texts -----------------------------------------

void FindingList::Add(FindingCode code, std::optional<std::int32_t> level, FindingPlace place,
                      std::string message) {
    Count& count = counts_[std::size_t(code)];
    if (count.kept >= kMaxFindingsPerCode) {
        ++count.dropped;
        return;
    }
    ++count.kept;
    findings_.push_back(Finding{RowOf(code).severity, std::string(CodeName(code)), level,
                                std::move(place), std::move(message)});
}

void FindingList::AppendToMessagesSince(std::size_t mark, const std::string& text) {
    for (std::size_t i = mark; i < findings_.size(); ++i)
        findings_[i].message += text;
}

std::vector<Finding> FindingList::Take() {
    std::vector<const FindingCodeRow*> rows;
    for (const FindingCodeRow& row : kFindingCodes)
        rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [](const FindingCodeRow* a, const FindingCodeRow* b) { return a->name < b->name; });
    for (const FindingCodeRow* row : rows) {
        const std::int64_t dropped = counts_[std::size_t(row->code)].dropped;
        if (dropped > 0) {
            const std::string code(row->name);
            findings_.push_back(
                Finding{row->severity, code, std::nullopt, FindingPlace{},
                        std::to_string(dropped) + " more " + code + " findings are not listed."});
        }
    }
    counts_ = {};
    return std::move(findings_);
}

std::string DollarHex(std::int64_t value) {
    if (value < 0)
        return "-$" + HexText(std::uint32_t(-value), 1);
    return "$" + HexText(std::uint32_t(value), 1);
}

std::string BlockText(std::int64_t block) {
    return "block $" + HexText(std::uint32_t(block), 2);
}

std::string LevelSectionName(std::int64_t level) {
    return std::string(kLevelSectionPrefix) + std::to_string(level);
}

namespace {

// --- The ROM header ------------------------------------------------------------

std::int64_t ChrEnd(const INesHeader& header) {
    return header.chrStart + header.chrBytes;
}

void CheckHeader(const std::optional<INesHeader>& header, const RomImage& rom, FindingList& out) {
    if (!header) {
        out.Add(FindingCode::NoInesHeader, std::nullopt, FindingPlace{},
                "The ROM image does not start with an iNES header (\"NES\" 1Ah), so its PRG and "
                "CHR ROM areas are unknown.");
        return;
    }
    const std::int64_t expected = header->ImpliedFileSize();
    const std::int64_t size = std::int64_t(rom.size());
    if (expected == size)
        return;
    out.Add(FindingCode::SizeMismatch, std::nullopt, FindingPlace{},
            "The iNES header adds up to " + std::to_string(expected) + " bytes (16 of header" +
                (header->trainer ? ", 512 of trainer" : "") + ", " +
                std::to_string(header->prgBytes) + " of PRG ROM, " +
                std::to_string(header->chrBytes) + " of CHR ROM), but the image is " +
                std::to_string(size) + " bytes.");
}

// --- Tables --------------------------------------------------------------------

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
                     std::optional<std::int64_t> romPosition = std::nullopt) {
    FindingPlace place;
    place.section = scope.section;
    place.line = scope.sectionLine;
    scope.ini->ForEachEntry(scope.section,
                            [&](std::string_view entryKey, std::string_view, int line) {
                                if (SameTextIgnoringCase(entryKey, key))
                                    place.line = line;
                            });
    place.key = std::move(key);
    place.romPosition = romPosition;
    return place;
}

// The line of the section of that name that counts; 0 when there is none.
int LineOfSection(const MemIniFile& ini, std::string_view name) {
    const auto found = ini.CountingSection(name);
    return found ? ini.SectionAt(*found).line : 0;
}

// "Level 2's table" or "The table", to open a sentence.
std::string TableName(const TableScope& scope) {
    return scope.level ? "Level " + std::to_string(*scope.level) + "'s table"
                       : std::string("The table");
}

// "Level 2's " or nothing, before a key that opens a sentence.
std::string KeyOwner(const TableScope& scope) {
    return scope.level ? "Level " + std::to_string(*scope.level) + "'s " : std::string();
}

template <typename Table>
void CheckPieces(const Table& table, const TableScope& scope, const RomImage& rom,
                 const std::optional<INesHeader>& header, FindingList& out) {
    const std::int64_t size = std::int64_t(rom.size());
    for (const PatternPiece& piece : PatternPiecesOf(table)) {
        const std::int64_t end = std::int64_t(piece.start) + 16 * piece.tiles;
        const std::string key = piece.number
                                    ? NumberedKeyName(key::PatternTableLocationN, piece.number)
                                    : std::string(key::PatternTableLocation.name);
        const std::string name = piece.number
                                     ? "Pattern-table piece " + std::to_string(piece.number)
                                     : std::string("The pattern table");
        const std::string what = " (" + std::to_string(piece.tiles) + " tiles, " +
                                 std::to_string(16 * piece.tiles) + " bytes from " +
                                 DollarHex(piece.start) + ")";
        if (piece.start < 0 || end > size) {
            const bool wholly = piece.start >= size || end <= 0;
            out.AddIfKept(
                FindingCode::PieceOutsideFile, scope.level,
                [&] { return PlaceIn(scope, key, piece.start); },
                [&] {
                    return name + what + " lies " + (wholly ? "wholly" : "partly") +
                           " outside the ROM image, which is " + std::to_string(size) +
                           " bytes; those bytes show as pixel value 0.";
                });
        } else if (header && header->chrBytes > 0 &&
                   (piece.start < header->chrStart || end > ChrEnd(*header))) {
            out.AddIfKept(
                FindingCode::PatternNotInChr, scope.level,
                [&] { return PlaceIn(scope, key, piece.start); },
                [&] {
                    return name + what + " is not inside the CHR ROM area " +
                           DollarHex(header->chrStart) + " to " + DollarHex(ChrEnd(*header) - 1) +
                           " that the iNES header gives.";
                });
        }
    }
}

// One flag per byte of an image of `size` bytes: set where a cell of the
// table lies.
std::vector<bool> TableBytes(const TSADataFileStr& def, std::int32_t level, std::int64_t size,
                             FindingList& out) {
    out.Walked(size);
    std::vector<bool> bytes(std::size_t(std::max<std::int64_t>(size, 0)), false);
    ForEachBlockCellPositions(def, level, [&](std::int32_t, std::span<const std::int32_t> cells) {
        out.Walked(std::int64_t(cells.size()));
        for (const std::int32_t pos : cells)
            if (pos >= 0 && pos < size)
                bytes[std::size_t(pos)] = true;
        return true;
    });
    return bytes;
}

// The cells of the table: outside the image, in the CHR area, and shared
// between blocks.
void CheckCells(const TSADataFileStr& def, const TableScope& scope, bool manual,
                const RomImage& rom, const std::optional<INesHeader>& header, FindingList& out) {
    const std::int32_t level = scope.level.value_or(0);
    const std::int64_t cellsPerBlock = std::int64_t(def.TSADataHeight) * def.TSADataWidth;
    if (cellsPerBlock == 0)
        return;
    const std::int64_t size = std::int64_t(rom.size());
    const bool chr = header && header->chrBytes > 0;
    auto keyOf = [&](std::int64_t block) {
        return manual ? NumberedKeyName(key::ManualBlockN, block)
                      : std::string(key::TSADataLocation.name);
    };

    // The table is walked a block at a time, never listed whole: a table of
    // millions of cells would need megabytes for the list alone.
    std::vector<std::int64_t> cells; // one block's positions in the image, each once
    auto takeCells = [&](std::span<const std::int32_t> positions) {
        cells.clear();
        bool ascending = true; // the usual walk: no sorting needed
        for (const std::int32_t pos : positions) {
            if (pos >= 0 && pos < size) {
                ascending = ascending && (cells.empty() || cells.back() < pos);
                cells.push_back(pos);
            }
        }
        if (!ascending) {
            std::sort(cells.begin(), cells.end());
            cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        }
    };
    // Calls visit(b) with each block's cells taken, while it returns true.
    auto eachBlock = [&](auto&& visit) {
        ForEachBlockCellPositions(def, level,
                                  [&](std::int32_t b, std::span<const std::int32_t> positions) {
                                      out.Walked(std::int64_t(positions.size()));
                                      takeCells(positions);
                                      return visit(std::size_t(b));
                                  });
    };

    std::int64_t outside = 0, inChr = 0;
    std::int64_t firstOutsideBlock = -1, firstInChrBlock = -1;
    std::int64_t firstOutsideAt = 0, firstInChrAt = 0;
    std::size_t blockCount = 0;
    // While every block's bytes lie past the last block's, no byte is shared.
    bool apart = true;
    std::int64_t highest = -1;
    ForEachBlockCellPositions(
        def, level, [&](std::int32_t b, std::span<const std::int32_t> positions) {
            ++blockCount;
            out.Walked(std::int64_t(positions.size()));
            for (const std::int64_t pos : positions) {
                if (pos < 0 || pos >= size) {
                    if (outside++ == 0) {
                        firstOutsideBlock = b;
                        firstOutsideAt = pos;
                    }
                    continue;
                }
                if (chr && pos >= header->chrStart && pos < ChrEnd(*header) && inChr++ == 0) {
                    firstInChrBlock = b;
                    firstInChrAt = pos;
                }
            }
            if (apart) {
                takeCells(positions);
                if (!cells.empty()) {
                    apart = cells.front() > highest;
                    highest = cells.back();
                }
            }
            return true;
        });
    auto cellsText = [](std::int64_t n) {
        return std::to_string(n) + (n == 1 ? " cell" : " cells");
    };
    if (outside > 0) {
        out.AddIfKept(
            FindingCode::CellOutsideFile, scope.level,
            [&] { return PlaceIn(scope, keyOf(firstOutsideBlock), firstOutsideAt); },
            [&] {
                return TableName(scope) + " has " + cellsText(outside) +
                       " outside the ROM image, which is " + std::to_string(size) +
                       " bytes; the first is in " + BlockText(firstOutsideBlock) + " at " +
                       DollarHex(firstOutsideAt) + ". Such cells show tile 0 and are never saved.";
            });
    }
    if (inChr > 0) {
        out.AddIfKept(
            FindingCode::TableInChr, scope.level,
            [&] { return PlaceIn(scope, keyOf(firstInChrBlock), firstInChrAt); },
            [&] {
                return TableName(scope) + " has " + cellsText(inChr) + " in the CHR ROM area " +
                       DollarHex(header->chrStart) + " to " + DollarHex(ChrEnd(*header) - 1) +
                       "; the first is in " + BlockText(firstInChrBlock) + " at " +
                       DollarHex(firstInChrAt) + ". Block tables are usually in PRG ROM.";
            });
    }

    // Shared bytes with two bits per ROM byte rather than a list per cell:
    // "some block has it" and "two blocks or more have it".
    if (blockCount < 2 || apart)
        return; // no other block to share a byte with
    const auto romBytes = static_cast<std::size_t>(size);
    std::vector<bool> some(romBytes, false), many(romBytes, false);
    std::int64_t shared = 0;
    std::optional<std::size_t> laterBlock; // the lowest block to share a byte with an earlier one
    eachBlock([&](std::size_t b) {
        for (const std::int64_t pos : cells) {
            if (!some[std::size_t(pos)]) {
                some[std::size_t(pos)] = true;
            } else if (!many[std::size_t(pos)]) {
                many[std::size_t(pos)] = true;
                ++shared;
                if (!laterBlock)
                    laterBlock = b;
            }
        }
        return true;
    });
    std::optional<std::pair<std::uint32_t, std::uint32_t>> firstPair; // (earlier, later)
    std::int64_t firstPairAt = 0;
    if (laterBlock) {
        // The later block's bytes that an earlier block has; of those, the one
        // whose first owner is lowest (then the lowest position) names the pair.
        std::vector<bool> before(romBytes, false);
        std::vector<std::int64_t> candidates;
        eachBlock([&](std::size_t b) {
            if (b < *laterBlock) {
                for (const std::int64_t pos : cells)
                    before[std::size_t(pos)] = true;
                return true;
            }
            for (const std::int64_t pos : cells)
                if (before[std::size_t(pos)])
                    candidates.push_back(pos);
            return false;
        });
        eachBlock([&](std::size_t b) {
            if (b >= *laterBlock)
                return false;
            for (const std::int64_t pos : candidates) {
                if (std::binary_search(cells.begin(), cells.end(), pos)) {
                    firstPair = std::pair{std::uint32_t(b), std::uint32_t(*laterBlock)};
                    firstPairAt = pos; // candidates ascend, so this is the lowest
                    return false;
                }
            }
            return true;
        });
    }
    if (firstPair) {
        out.AddIfKept(
            FindingCode::BlocksOverlap, scope.level,
            [&] { return PlaceIn(scope, keyOf(firstPair->second), firstPairAt); },
            [&] {
                return TableName(scope) + " has " + std::to_string(shared) +
                       (shared == 1 ? " ROM byte" : " ROM bytes") +
                       " shared by two blocks or more; the first pair is " +
                       BlockText(firstPair->first) + " and " + BlockText(firstPair->second) +
                       ", at " + DollarHex(firstPairAt) +
                       ". Saving writes the later block's cell last.";
            });
    }
}

// Counts the table cannot be loaded with; true when the table is usable.
bool CheckCounts(const TSADataFileStr& def, const TableScope& scope, std::int32_t blocks,
                 FindingList& out) {
    if (blocks < 0) {
        out.AddIfKept(
            FindingCode::CapExceeded, scope.level,
            [&] { return PlaceIn(scope, std::string(key::NumberOfBlocksToLoad.name)); },
            [&] {
                return KeyOwner(scope) + "NumberOfBlocksToLoad is " + std::to_string(blocks) +
                       "; a table has 0 blocks or more.";
            });
        return false;
    }
    if (const auto text = TableLimitText(blocks, def.TSADataHeight, def.TSADataWidth)) {
        out.AddIfKept(
            FindingCode::CapExceeded, scope.level,
            [&] { return PlaceIn(scope, std::string(key::NumberOfBlocksToLoad.name)); },
            [&] { return KeyOwner(scope) + *text; });
        return false;
    }
    return true;
}

// The bytes saving writes for the table: its cells and attribute bytes.
template <typename Table>
std::vector<bool> TableAndAttributeBytes(const TSADataFileStr& def, const Table& table,
                                         const TableScope& scope, std::int64_t size,
                                         FindingList& out) {
    std::vector<bool> bytes = TableBytes(def, scope.level.value_or(0), size, out);
    if (const auto attributes = table.GamePalettes.AttributeLocation)
        for (std::int64_t b = 0; b < table.NumberOfBlocksToLoad; ++b) {
            const std::int64_t pos =
                *attributes + b * std::int64_t(table.GamePalettes.AttributeStep);
            if (pos >= 0 && pos < size)
                bytes[std::size_t(pos)] = true;
        }
    return bytes;
}

// The game's colours on bytes the table also holds: one byte with two
// meanings, so that editing either changes the other.
template <typename Table>
void CheckPalettesOnTable(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                          const RomImage& rom, FindingList& out) {
    const auto first = table.GamePalettes.BackgroundPaletteLocation;
    if (!first)
        return;
    const std::int64_t size = std::int64_t(rom.size());
    const std::vector<bool> tableByte = TableAndAttributeBytes(def, table, scope, size, out);
    std::int64_t covered = 0, firstCovered = -1;
    for (std::int64_t i = 0; i < 16; ++i) {
        const std::int64_t pos = *first + i;
        if (pos >= 0 && pos < size && tableByte[std::size_t(pos)] && covered++ == 0)
            firstCovered = pos;
    }
    if (covered == 0)
        return;
    const std::int64_t index = firstCovered - *first;
    out.AddIfKept(
        FindingCode::PaletteOnCells, scope.level,
        [&] {
            return PlaceIn(scope, std::string(key::BackgroundPaletteLocation.name), firstCovered);
        },
        [&] {
            return std::to_string(covered) +
                   (covered == 1 ? " game colour byte lies" : " game colour bytes lie") +
                   " on cells or attribute bytes of the block table; the first is colour " +
                   std::to_string(index % 4) + " of palette " + std::to_string(index / 4) +
                   ", at " + DollarHex(firstCovered) + ". Editing either changes the other.";
        });
}

// The game's colours and the blocks' attribute bytes: outside the image, on
// the table's cells, and colour numbers the NES reads only in part.
template <typename Table>
void CheckGamePalettes(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                       bool countsUsable, const RomImage& rom, FindingList& out) {
    const GamePaletteKeys& keys = table.GamePalettes;
    const std::int64_t size = std::int64_t(rom.size());
    if (keys.BackgroundPaletteLocation) {
        const std::int64_t first = *keys.BackgroundPaletteLocation;
        const std::string key(key::BackgroundPaletteLocation.name);
        if (first < 0 || first + 16 > size) {
            const bool wholly = first >= size || first + 16 <= 0;
            out.AddIfKept(
                FindingCode::PaletteOutsideFile, scope.level,
                [&] { return PlaceIn(scope, key, first); },
                [&] {
                    return "The game's 16 colour numbers (from " + DollarHex(first) + ") lie " +
                           (wholly ? "wholly" : "partly") + " outside the ROM image, which is " +
                           std::to_string(size) + " bytes; those bytes read as colour $00.";
                });
        }
        std::int64_t above = 0, firstAbove = -1;
        for (std::int64_t i = 0; i < 16; ++i) {
            const std::int64_t pos = first + i;
            if (pos >= 0 && pos < size && rom[std::size_t(pos)] > 0x3F && above++ == 0)
                firstAbove = pos;
        }
        if (above > 0) {
            const int value = rom[std::size_t(firstAbove)];
            const std::int64_t index = firstAbove - first;
            out.AddIfKept(
                FindingCode::NotAColour, scope.level,
                [&] { return PlaceIn(scope, key, firstAbove); },
                [&] {
                    return std::to_string(above) +
                           (above == 1 ? " game colour byte is" : " game colour bytes are") +
                           " above $3F; the first is colour " + std::to_string(index % 4) +
                           " of palette " + std::to_string(index / 4) + ", at " +
                           DollarHex(firstAbove) + ": $" + HexText(std::uint32_t(value), 2) +
                           ". The NES reads only its low 6 bits, so it shows as " + "$" +
                           HexText(std::uint32_t(value & 0x3F), 2) + ".";
                });
        }
    }
    if (!keys.AttributeLocation || !countsUsable)
        return;
    const std::int64_t blocks = table.NumberOfBlocksToLoad;
    const std::string key(key::AttributeLocation.name);
    const std::vector<bool> onCell = TableBytes(def, scope.level.value_or(0), size, out);
    std::int64_t outside = 0, firstOutside = -1, covered = 0, firstCovered = -1;
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t pos = *keys.AttributeLocation + b * std::int64_t(keys.AttributeStep);
        if (pos < 0 || pos >= size) {
            if (outside++ == 0)
                firstOutside = b;
        } else if (onCell[std::size_t(pos)] && covered++ == 0) {
            firstCovered = b;
        }
    }
    auto positionOf = [&](std::int64_t b) {
        return *keys.AttributeLocation + b * std::int64_t(keys.AttributeStep);
    };
    auto bytesText = [](std::int64_t n) {
        return std::to_string(n) + (n == 1 ? " attribute byte" : " attribute bytes");
    };
    if (outside > 0)
        out.AddIfKept(
            FindingCode::AttributeOutsideFile, scope.level,
            [&] { return PlaceIn(scope, key, positionOf(firstOutside)); },
            [&] {
                return TableName(scope) + " has " + bytesText(outside) +
                       " outside the ROM image, which is " + std::to_string(size) +
                       " bytes; the first is " + BlockText(firstOutside) + "'s, at " +
                       DollarHex(positionOf(firstOutside)) +
                       ". Such blocks use palette 0, and their palettes are never saved.";
            });
    if (covered > 0)
        out.AddIfKept(
            FindingCode::AttributeOnCells, scope.level,
            [&] { return PlaceIn(scope, key, positionOf(firstCovered)); },
            [&] {
                return TableName(scope) + " has " + bytesText(covered) +
                       " on cells of the table; the first is " + BlockText(firstCovered) +
                       "'s, at " + DollarHex(positionOf(firstCovered)) +
                       ". Saving writes the cell over it.";
            });
}

// The rooms: counts beyond the limits, cells outside the image or naming no
// block, and cells on the table's cells or attribute bytes.
template <typename Table>
void CheckRooms(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                bool countsUsable, const RomImage& rom, FindingList& out) {
    const std::optional<RoomLayout> layout = RoomLayoutOf(table.Rooms);
    if (!layout)
        return;
    const std::string key(key::RoomLocation.name);
    if (const auto text = RoomLimitText(layout->Count, layout->Height, layout->Width)) {
        out.Add(FindingCode::CapExceeded, scope.level,
                PlaceIn(scope, std::string(key::NumberOfRooms.name)), KeyOwner(scope) + *text);
        return;
    }
    const std::int64_t size = std::int64_t(rom.size());
    const std::int64_t blocks = table.NumberOfBlocksToLoad;
    // What the walk finds depends on the rooms' keys and on the table's
    // bytes; of levels alike in both, the first walks and the rest look up.
    std::optional<RoomWalkKey> walkKey;
    if (!table.ManuallySpecifyBlockLocations && scope.roomWalks)
        walkKey = RoomWalkKey{table.Rooms.RoomLocation.value_or(0),
                              table.Rooms.RoomWidth,
                              table.Rooms.RoomHeight,
                              table.Rooms.NumberOfRooms,
                              table.Rooms.RoomStep.value_or(-1),
                              table.Rooms.RoomStep.has_value(),
                              table.Rooms.RoomCellOrder == CellOrderKind::Columns,
                              countsUsable,
                              blocks,
                              table.TSADataLocation,
                              table.GamePalettes.AttributeLocation.value_or(0),
                              table.GamePalettes.AttributeLocation.has_value(),
                              table.GamePalettes.AttributeStep,
                              table.Rooms.RoomLineStep.value_or(0)};
    RoomWalk walk;
    const RoomWalk* walked = nullptr;
    if (walkKey) {
        const auto found = scope.roomWalks->find(*walkKey);
        if (found != scope.roomWalks->end())
            walked = &found->second;
    }
    if (walked) {
        walk = *walked;
    } else {
        std::vector<bool> tableByte;
        if (countsUsable)
            tableByte = TableAndAttributeBytes(def, table, scope, size, out);
        for (std::int32_t room = 0; room < layout->Count; ++room) {
            out.Walked(std::int64_t(layout->Height) * layout->Width);
            for (int row = 0; row < layout->Height; ++row)
                for (int column = 0; column < layout->Width; ++column) {
                    const std::int64_t pos = RoomCellPosition(*layout, room, row, column);
                    if (pos < 0 || pos >= size) {
                        walk.outside.Add(room, row, column, pos);
                        continue;
                    }
                    if (countsUsable && rom[std::size_t(pos)] >= blocks)
                        walk.beyond.Add(room, row, column, pos);
                    if (countsUsable && tableByte[std::size_t(pos)])
                        walk.onTable.Add(room, row, column, pos);
                }
        }
        if (walkKey)
            scope.roomWalks->emplace(*walkKey, walk);
    }
    const RoomWalk::First& outside = walk.outside;
    const RoomWalk::First& beyond = walk.beyond;
    const RoomWalk::First& onTable = walk.onTable;
    auto cellsText = [](std::int64_t n) {
        return std::to_string(n) + (n == 1 ? " room cell" : " room cells");
    };
    const std::string rooms = scope.level ? "Level " + std::to_string(*scope.level) + "'s rooms"
                                          : std::string("The rooms");
    if (outside.count > 0)
        out.Add(FindingCode::RoomOutsideFile, scope.level, PlaceIn(scope, key, outside.position),
                rooms + " have " + cellsText(outside.count) + " outside the ROM image, which is " +
                    std::to_string(size) + " bytes; the first is in room " +
                    std::to_string(outside.room) + " at " + DollarHex(outside.position) +
                    ". Such cells are drawn hatched and are never saved.");
    if (beyond.count > 0)
        out.Add(FindingCode::RoomBlockOutOfRange, scope.level, PlaceIn(scope, key, beyond.position),
                rooms + " have " + cellsText(beyond.count) +
                    " naming a block at or above the block count, " + std::to_string(blocks) +
                    "; the first is room " + std::to_string(beyond.room) + ", row " +
                    std::to_string(beyond.row) + ", column " + std::to_string(beyond.column) +
                    ": " + BlockText(rom[std::size_t(beyond.position)]) + " at " +
                    DollarHex(beyond.position) + ". Such cells are drawn hatched.");
    if (onTable.count > 0)
        out.Add(FindingCode::RoomsOnBlocks, scope.level, PlaceIn(scope, key, onTable.position),
                rooms + " have " + cellsText(onTable.count) +
                    " on cells or attribute bytes of the block table; the first is in room " +
                    std::to_string(onTable.room) + " at " + DollarHex(onTable.position) +
                    ". Editing either changes the other, and saving writes the block's cell over "
                    "the room's.");
}

// A level section without its table's location: the table then starts at
// 0, which is rarely meant. Levels read no table keys from [General], so a
// first try that gives them there ends here.
void CheckTableLocationGiven(const TableScope& scope, FindingList& out) {
    bool given = false;
    scope.ini->ForEachEntry(scope.section, [&](std::string_view key, std::string_view, int) {
        given = given || SameTextIgnoringCase(key, key::TSADataLocation.name);
    });
    if (given)
        return;
    out.AddIfKept(
        FindingCode::NoTableLocation, scope.level,
        [&] {
            return FindingPlace{scope.section, std::string(key::TSADataLocation.name),
                                scope.sectionLine, std::nullopt};
        },
        [&] {
            return "[" + scope.section +
                   "] gives no TSADataLocation, so its table starts at position 0. Each level "
                   "section gives its own table's keys; [General]'s are not read for levels.";
        });
}

template <typename Table>
void CheckTable(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                const RomImage& rom, const std::optional<INesHeader>& header, FindingList& out) {
    if (scope.level && scope.sectionLine > 0 && !table.ManuallySpecifyBlockLocations)
        CheckTableLocationGiven(scope, out);
    const bool countsUsable = CheckCounts(def, scope, table.NumberOfBlocksToLoad, out);
    if (countsUsable)
        CheckCells(def, scope, table.ManuallySpecifyBlockLocations, rom, header, out);
    CheckPieces(table, scope, rom, header, out);
    CheckGamePalettes(def, table, scope, countsUsable, rom, out);
    if (countsUsable)
        CheckPalettesOnTable(def, table, scope, rom, out);
    CheckRooms(def, table, scope, countsUsable, rom, out);
}

// Levels without a section all read alike, and a definition may count
// millions of them: the first stands for the rest.
void CheckLevels(const MemIniFile& ini, const TSADataFileStr& def, const RomImage& rom,
                 const std::optional<INesHeader>& header, FindingList& out) {
    std::vector<std::int32_t> withSection;
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
        const auto n = NumberAfter(kLevelSectionPrefix, ini.SectionAt(i).name);
        if (n && *n < def.NumberOfLevels)
            withSection.push_back(std::int32_t(*n));
    }
    std::sort(withSection.begin(), withSection.end());
    withSection.erase(std::unique(withSection.begin(), withSection.end()), withSection.end());

    const std::int64_t without =
        std::int64_t(def.NumberOfLevels) - std::int64_t(withSection.size());
    std::optional<std::int32_t> stand; // the first level without a section
    for (std::int32_t n = 0; n < def.NumberOfLevels && !stand; ++n) {
        if (!std::binary_search(withSection.begin(), withSection.end(), n))
            stand = n;
    }
    RoomWalks roomWalks;
    // Past the overall bound no level is begun; those left are counted.
    std::optional<std::int32_t> firstLeft;
    std::int64_t levelsLeft = 0;
    auto begins = [&](std::int32_t n, std::int64_t levels) {
        if (!firstLeft && out.CellsWalked() >= kMaxCheckedCells)
            firstLeft = n;
        if (firstLeft)
            levelsLeft += levels;
        return !firstLeft;
    };
    auto check = [&](std::int32_t n) {
        const std::string name = LevelSectionName(n);
        if (const LevelsStr* level = CurrentLevelOf(def, n))
            CheckTable(def, *level, TableScope{n, name, &ini, LineOfSection(ini, name), &roomWalks},
                       rom, header, out);
    };
    auto checkStand = [&] {
        if (begins(*stand, without)) {
            const std::size_t mark = out.Size();
            check(*stand);
            if (without > 1)
                out.AppendToMessagesSince(mark, " The other " + std::to_string(without - 1) +
                                                    " levels without a section read the same.");
        }
        stand.reset();
    };
    for (std::int32_t n : withSection) {
        if (stand && *stand < n)
            checkStand();
        if (begins(n, 1))
            check(n);
    }
    if (stand)
        checkStand();
    if (firstLeft)
        out.Add(FindingCode::CheckTruncated, std::nullopt, FindingPlace{},
                "The check stopped before level " + std::to_string(*firstLeft) +
                    ", having walked " + std::to_string(out.CellsWalked()) +
                    " cells of tables and rooms, past its bound of " +
                    std::to_string(kMaxCheckedCells) + "; " + std::to_string(levelsLeft) +
                    (levelsLeft == 1 ? " level was" : " levels were") + " not checked.");
}

} // namespace

// --- The check -------------------------------------------------------------------

std::vector<Finding> CheckDefinition(const MemIniFile& ini, const TSADataFileStr& def,
                                     const RomImage& rom, std::stop_token stop,
                                     const QString& directory) {
    FindingList out;
    out.SetStopToken(std::move(stop));
    CheckKeysAndSections(ini, def, out);
    if (def.UsesRomPositions)
        CheckPositions(ini, def, directory, rom, out);
    const TableScope general{std::nullopt, std::string(kGeneralSection), &ini,
                             LineOfSection(ini, kGeneralSection)};
    if (def.RomCRC32) {
        const std::uint32_t crc = RomCrc32(rom);
        if (crc != *def.RomCRC32)
            out.AddIfKept(
                FindingCode::RomMismatch, std::nullopt,
                [&] { return PlaceIn(general, std::string(key::RomCRC32.name)); },
                [&] {
                    return "The definition was written for the ROM with CRC-32 " +
                           HexText(*def.RomCRC32, 8) + ", but this ROM's is " + HexText(crc, 8) +
                           "; it may be another version of the game.";
                });
    }
    const std::optional<INesHeader> header = ReadINesHeader(rom);
    CheckHeader(header, rom, out);

    if (def.NumberOfLevels == 0) {
        CheckTable(def, def, general, rom, header, out);
    } else if (def.NumberOfLevels < 0) {
        out.AddIfKept(
            FindingCode::CapExceeded, std::nullopt,
            [&] { return PlaceIn(general, std::string(key::NumberOfLevels.name)); },
            [&] {
                return "NumberOfLevels is " + std::to_string(def.NumberOfLevels) +
                       "; below 0 there is no block table at all. Use 0 for one table, or the "
                       "number of levels.";
            });
    } else {
        CheckLevels(ini, def, rom, header, out);
    }
    return out.Take();
}

std::vector<Finding> CheckDefinitionFile(const QString& fileName, const TSADataFileStr& def,
                                         const RomImage& rom, std::stop_token stop) {
    return CheckDefinition(MemIniFile::FromFile(fileName), def, rom, std::move(stop),
                           QFileInfo(fileName).absolutePath());
}

std::vector<Finding> CheckUnloadableDefinitionFile(const QString& fileName, const RomImage* rom,
                                                   std::stop_token stop) {
    const MemIniFile ini = MemIniFile::FromFile(fileName);
    TSADataFileStr def;
    LoadDefinition(ini, def, DefinitionReading::Lenient);
    FindingList out;
    out.SetStopToken(std::move(stop));
    CheckKeysAndSections(ini, def, out);
    if (rom && def.UsesRomPositions)
        CheckPositions(ini, def, QFileInfo(fileName).absolutePath(), *rom, out);
    if (rom)
        CheckHeader(ReadINesHeader(*rom), *rom, out);
    return out.Take();
}

FindingCounts CountFindings(const std::vector<Finding>& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings)
        ++(finding.severity == Severity::Error ? counts.errors : counts.warnings);
    return counts;
}

std::string FindingCountText(FindingCounts counts) {
    auto part = [](int n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    if (counts.errors == 0 && counts.warnings == 0)
        return "no findings";
    if (counts.warnings == 0)
        return part(counts.errors, "error");
    if (counts.errors == 0)
        return part(counts.warnings, "warning");
    return part(counts.errors, "error") + ", " + part(counts.warnings, "warning");
}

} // namespace quelmo
