// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TableImport.h"

#include <cmath>
#include <new>

#include "definitions/Error.h"
#include "definitions/RegularFile.h"
#include "export/JsonTable.h"
#include "render/Captions.h"

namespace quelmo {

namespace {

using json_table::CheckStatedSize;
using json_table::Elements;
using json_table::Refuse;
using json_table::Value;

// Reads a JSON table back into blocks, palettes and a level number. ReadTableFile fetches the text
// under a size limit; the readers work on a TableJson made from such text. ReadTableJson holds it
// to the block count and shape the caller expects, and ReadTableGamePalettes and TableJsonLevel
// pick up the optional members. A bad cell or palette entry ends the read through Refuse, so no
// half-filled result is returned.
std::string BlockName(std::size_t block) {
    return "Block $" + BlockNumberText(std::int32_t(block)).toStdString();
}

} // namespace

std::string ReadTableFile(const QString& fileName) {
    std::optional<std::string> bytes =
        ReadRegularFile<std::string>(fileName, kMaxTableFileBytes, "table files");
    if (!bytes)
        RaiseCannotOpenFile(fileName.toStdString());
    // Moved out, since returning the dereferenced optional would copy a text that may be 256 MiB
    // long.
    return std::move(*bytes);
}

BlockTable ReadTableJson(const TableJson& table, int height, int width, std::int64_t blockCount) {
    if (!table.IsObject() || !table.Member("blocks").IsArray())
        Refuse("The table has no \"blocks\" list.");
    CheckStatedSize(table.Member("height"), "height", height, "blocks", "cells high");
    CheckStatedSize(table.Member("width"), "width", width, "blocks", "cells wide");

    // The count is settled before the table is allocated, so memory is taken only for as many
    // blocks as the file really lists.
    const std::int64_t count = table.Count("blocks");
    if (count != blockCount)
        Refuse("The table holds " + std::to_string(count) + " blocks; the definition's table has " +
               std::to_string(blockCount) + ".");

    // Must stand before the cast below, which would turn -1 into an enormous size.
    if (blockCount < 0)
        RaiseRangeCheckError();
    BlockTable blocks;
    try {
        blocks = BlockTable(std::size_t(blockCount), height, width);
    } catch (const std::bad_alloc&) {
        // Lack of memory is passed on as the program's own error rather than as bad_alloc.
        RaiseOutOfMemory();
    }
    Elements list(table.Member("blocks"));
    Value entry;
    for (std::size_t b = 0; b < blocks.size() && list.Next(entry); ++b) {
        const Value cells = entry.Member("cells");
        if (!cells.IsArray())
            Refuse(BlockName(b) + " has no \"cells\" list.");
        const std::int64_t rowCount = cells.Count();
        // An exact match is needed: the loop below stops at whichever runs out first, so missing
        // rows would go unfilled and extra ones unnoticed.
        if (rowCount != height)
            Refuse(BlockName(b) + " has " + std::to_string(rowCount) +
                   " rows; the definition's blocks have " + std::to_string(height) + ".");
        TSADataStr grid = blocks[b];
        Elements rows(cells);
        Value row;
        for (int r = 0; r < height && rows.Next(row); ++r) {
            if (!row.IsArray() || row.Count() != width)
                Refuse(BlockName(b) + ", row " + std::to_string(r) + " does not have " +
                       std::to_string(width) + " cells, as the definition's blocks do.");
            Elements values(row);
            Value value;
            for (int c = 0; c < width && values.Next(value); ++c) {
                const auto cell = value.WholeNumber();
                // Checked before narrowing to a byte, where 300 would silently become 44.
                if (!cell || *cell < 0 || *cell > 255)
                    Refuse(BlockName(b) + ", row " + std::to_string(r) + ", column " +
                           std::to_string(c) + " is " + value.Shown() +
                           "; a cell holds a number from 0 to 255.");
                // The grid is a view, so this writes straight into the table that is returned.
                grid[r][c] = std::uint8_t(*cell);
            }
        }
    }
    return blocks;
}

TableGamePalettes ReadTableGamePalettes(const TableJson& table) {
    TableGamePalettes result;
    const Value blocks = table.Member("blocks");
    result.attributes.resize(std::size_t(table.Count("blocks")));
    Elements list(blocks);
    Value entry;
    for (std::size_t b = 0; list.Next(entry); ++b) {
        const Value value = entry.Member("attribute");
        // The loop header still advances b, so the entry stays empty and later attributes keep
        // their own block's index.
        if (value.IsAbsent() || value.IsNull())
            continue;
        const auto number = value.WholeNumber();
        if (!number || *number < 0 || *number > 255)
            Refuse(BlockName(b) + "'s attribute is " + value.Shown() +
                   "; an attribute byte holds a number from 0 to 255.");
        result.attributes[b] = std::uint8_t(*number);
    }
    const Value colours = table.Member("backgroundPalettes");
    if (colours.IsAbsent() || colours.IsNull())
        return result;
    auto refuse = [] {
        Refuse("The table's \"backgroundPalettes\" must be four lists of four numbers from 0 to "
               "255.");
    };
    // With exactly four lists of four numbers established, the loops below can index the palettes
    // without a bound.
    if (!colours.IsArray() || table.Count("backgroundPalettes") != 4)
        refuse();
    BackgroundPalettes read{};
    Elements palettes(colours);
    Value palette;
    for (std::size_t p = 0; palettes.Next(palette); ++p) {
        if (!palette.IsArray() || palette.Count() != 4)
            refuse();
        Elements numbers(palette);
        Value colour;
        for (std::size_t c = 0; numbers.Next(colour); ++c) {
            const auto number = colour.WholeNumber();
            if (!number || *number < 0 || *number > 255)
                refuse();
            read[p][c] = std::uint8_t(*number);
        }
    }
    // Set only once all 16 numbers have passed; until then they sit in a local.
    result.palettes = read;
    return result;
}

std::optional<std::int32_t> TableJsonLevel(const TableJson& table) {
    const auto level = table.Member("level").WholeNumber();
    // The range test comes before the cast, so a number too large for 32 bits gives nothing
    // instead of a wrapped level.
    if (!level || *level < INT32_MIN || *level > INT32_MAX)
        return std::nullopt;
    return std::int32_t(*level);
}

} // namespace quelmo
