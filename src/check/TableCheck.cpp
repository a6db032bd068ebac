// SPDX-License-Identifier: GPL-3.0-or-later
// The table's own keys: its counts, its cells and its pattern-table pieces.
#include "check/TableCheck.h"

#include <algorithm>
#include <map>

#include "rom/BlockTable.h"
#include "rom/PatternPieces.h"
#include "rom/TableLimits.h"

namespace quelmo {

// Checks a block table's counts, cell positions and pattern-table pieces against the ROM image,
// and supplies the helpers for places, names and byte flags that the palette and room checks
// share. CheckCounts tells whether the counts are within limits before anything relies on them.
// CheckCells first makes one pass for cells outside the image or in CHR ROM, and goes on to look
// for bytes shared between blocks only if that pass could not rule them out. Flag vectors hold one
// entry per ROM byte, so positions are tested against the size before indexing.
FindingPlace PlaceIn(const TableScope& scope, std::string key,
                     std::optional<std::int64_t> romPosition) {
    FindingPlace place;
    place.section = scope.section;
    // The fallback: a finding about a key that the section does not contain points at the
    // section's own line.
    place.line = scope.sectionLine;
    scope.ini->ForEachEntry(scope.section,
                            [&](std::string_view entryKey, std::string_view, int line) {
                                // Each match overwrites the line, so when a key is repeated the
                                // last one visited is the one shown.
                                if (SameTextIgnoringCase(entryKey, key))
                                    place.line = line;
                            });
    // The move has to follow the search above, whose lambda compares with key by reference; a key
    // moved from earlier would no longer hold the name.
    place.key = std::move(key);
    place.romPosition = romPosition;
    return place;
}

// Returns 0 when no section of that name counts.
int LineOfSection(const MemIniFile& ini, std::string_view name) {
    const auto found = ini.CountingSection(name);
    return found ? ini.SectionAt(*found).line : 0;
}

std::string TableName(const TableScope& scope) {
    return scope.level ? "Level " + std::to_string(*scope.level) + "'s table"
                       : std::string("The table");
}

// Empty for a definition's single table, so the message then starts with the key's name itself.
std::string KeyOwner(const TableScope& scope) {
    return scope.level ? "Level " + std::to_string(*scope.level) + "'s " : std::string();
}

// Gives each piece at most one finding. A piece that leaves the image is reported for that alone,
// and the CHR ROM area is compared only for pieces that fit in the image.
template <typename Table>
void CheckPieces(const Table& table, const TableScope& scope, const RomImage& rom,
                 const std::optional<INesHeader>& header, FindingList& out) {
    const std::int64_t size = std::int64_t(rom.size());
    for (const PatternPiece& piece : PatternPiecesOf(table)) {
        // A tile takes 16 bytes and the end is exclusive: 256 tiles from $8010 end at $9010, so
        // the last byte used is $900F.
        const std::int64_t end = std::int64_t(piece.start) + 16 * piece.tiles;
        // Number 0 means the piece comes from the key without a number, in both the key and the
        // name shown.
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
            // Either the piece starts at or after the image's end, or it ends at or before byte 0;
            // anything else overlaps the image in part.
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
            // Reached only if the header gives a CHR ROM area with bytes in it, so images without
            // one never get this finding. ChrEnd is exclusive, hence the - 1 in the text.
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

// Flags the image's bytes that hold a cell of the level's table. Positions outside the image are
// dropped without a finding, since CheckCells reports them, and a negative size gives an empty
// vector.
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

// Works in up to four walks over the table. The first counts cells outside the image and in CHR
// ROM and notes whether the blocks are plainly apart. If they are not, the second counts shared
// bytes and finds the lowest block that repeats an earlier one's byte; the third and fourth find
// which earlier block that is and at which byte.
void CheckCells(const TSADataFileStr& def, const TableScope& scope, bool manual,
                const RomImage& rom, const std::optional<INesHeader>& header, FindingList& out) {
    const std::int32_t level = scope.level.value_or(0);
    const std::int64_t cellsPerBlock = std::int64_t(def.TSADataHeight) * def.TSADataWidth;
    // Blocks without cells occupy no bytes, so there is nothing to test.
    if (cellsPerBlock == 0)
        return;
    const std::int64_t size = std::int64_t(rom.size());
    const bool chr = header && header->chrBytes > 0;
    // A manually placed block has a numbered key of its own; otherwise all blocks hang on the one
    // location key, whichever block is at fault.
    auto keyOf = [&](std::int64_t block) {
        return manual ? NumberedKeyName(key::ManualBlockN, block)
                      : std::string(key::TSADataLocation.name);
    };

    // The table is walked a block at a time, never listed whole: a table of
    // millions of cells would need megabytes for the list alone.
    std::vector<std::int64_t> cells; // one block's positions in the image, each once
    // Leaves cells ascending, free of repeats and inside the image. The shared-byte search relies
    // on all three: a byte named twice by one block would otherwise count as shared with itself.
    auto takeCells = [&](std::span<const std::int32_t> positions) {
        cells.clear();
        bool ascending = true; // the usual walk: no sorting needed
        for (const std::int32_t pos : positions) {
            if (pos >= 0 && pos < size) {
                // The comparison is strict, so a repeat also clears the flag: 10, 12, 12 goes
                // through the sort and comes out as 10, 12.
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
                                      // Refills the one shared vector before the visitor runs, so
                                      // a visitor must copy whatever it needs after its block.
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
    // Below every valid position, so the first block with cells in the image always passes the
    // comparison.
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
                    // A cell outside the image cannot be in CHR ROM too, so it counts once only.
                    continue;
                }
                // The counter stands last in the condition, so it rises only for cells inside the
                // area, and the body runs for the first of them alone.
                if (chr && pos >= header->chrStart && pos < ChrEnd(*header) && inChr++ == 0) {
                    firstInChrBlock = b;
                    firstInChrAt = pos;
                }
            }
            // Cheap test that spares the flag vectors. Blocks at 100 to 103 and 104 to 107 stay
            // apart. Blocks {0, 4} and {1, 5} do not, as 1 is not above 4, although they share
            // nothing; the exact search below then settles it. Once false, the flag stays false.
            if (apart) {
                takeCells(positions);
                // A block wholly outside the image has no front or back to read and leaves the
                // highest position as it was.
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
            // A byte moves from unseen to "some" to "many". If three blocks hold byte 50, the
            // second raises the shared count to 1 and the third changes nothing, so bytes are
            // counted, not pairs.
            if (!some[std::size_t(pos)]) {
                some[std::size_t(pos)] = true;
            } else if (!many[std::size_t(pos)]) {
                many[std::size_t(pos)] = true;
                ++shared;
                // Set once only, by the first block in walk order that meets a byte already taken.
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
            // Earlier blocks only mark their bytes. The later block then collects those of its own
            // that are marked, and returning false ends the walk there. This needs the blocks to
            // arrive in ascending order.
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
        // Looks for the lowest earlier block holding any candidate. With blocks {10, 11}, {20, 21}
        // and {11, 20}, the later block is 2 and the candidates are 11 and 20; block 0 has 11, so
        // the pair is 0 and 2 at position 11.
        eachBlock([&](std::size_t b) {
            if (b >= *laterBlock)
                return false;
            for (const std::int64_t pos : candidates) {
                // A binary search needs sorted input, which takeCells guarantees.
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
        // The place is that of the later block, so with manual positions the finding points at
        // that block's key.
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

// Returns false after offering a finding, and true when the counts are within limits. A count of 0
// is not refused by the first test.
bool CheckCounts(const TSADataFileStr& def, const TableScope& scope, std::int32_t blocks,
                 FindingList& out) {
    // Tested apart from the limits, with a message of its own, and before the count is handed to
    // TableLimitText.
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
    // Starts from the cells and adds one byte per block for the attributes, so a byte that serves
    // as both is simply flagged once.
    std::vector<bool> bytes = TableBytes(def, scope.level.value_or(0), size, out);
    if (const auto attributes = table.GamePalettes.AttributeLocation)
        for (std::int64_t b = 0; b < table.NumberOfBlocksToLoad; ++b) {
            // Widened before the multiplication, and tested before indexing, as an attribute byte
            // may lie outside the image. With a step of 0 all blocks flag the same byte.
            const std::int64_t pos =
                *attributes + b * std::int64_t(table.GamePalettes.AttributeStep);
            if (pos >= 0 && pos < size)
                bytes[std::size_t(pos)] = true;
        }
    return bytes;
}

// The palette and room checks call TableAndAttributeBytes from their own source files, so it needs
// an instantiation here for each table type, as CheckPieces does for its callers.
template void CheckPieces(const TSADataFileStr&, const TableScope&, const RomImage&,
                          const std::optional<INesHeader>&, FindingList&);
template void CheckPieces(const LevelsStr&, const TableScope&, const RomImage&,
                          const std::optional<INesHeader>&, FindingList&);
template std::vector<bool> TableAndAttributeBytes(const TSADataFileStr&, const TSADataFileStr&,
                                                  const TableScope&, std::int64_t, FindingList&);
template std::vector<bool> TableAndAttributeBytes(const TSADataFileStr&, const LevelsStr&,
                                                  const TableScope&, std::int64_t, FindingList&);

} // namespace quelmo
