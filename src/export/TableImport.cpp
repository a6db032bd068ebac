// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TableImport.h"

#include <cmath>
#include <new>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "definitions/Error.h"
#include "definitions/RegularFile.h"
#include "export/JsonTable.h"
#include "render/Captions.h"

namespace quelmo {

namespace {

using json_table::CheckStatedSize;
using json_table::Parse;
using json_table::Refuse;
using json_table::ValueText;

// Reads a JSON table back as block cells, attribute bytes, background palettes and a level.
// ReadTableFile fetches the text, and each of the other readers parses it anew and takes its own
// part, so they can be called in any order. Cells must match the given shape and count exactly;
// attributes and palettes may be missing but are refused when malformed, while an unusable level
// simply gives nothing.
std::string BlockName(std::size_t block) {
    return "Block $" + BlockNumberText(std::int32_t(block)).toStdString();
}

} // namespace

std::string ReadTableFile(const QString& fileName) {
    // An empty result is reported as a file that cannot be opened; the size limit is handed to the
    // reading itself.
    std::optional<std::string> bytes =
        ReadRegularFile<std::string>(fileName, kMaxTableFileBytes, "table files");
    if (!bytes)
        RaiseCannotOpenFile(fileName.toStdString());
    // Moved out of the optional, as returning the dereferenced value would copy the whole text.
    return std::move(*bytes);
}

BlockTable ReadTableJson(std::string_view bytes, int height, int width, std::int64_t blockCount) {
    const QJsonDocument document = Parse(bytes);
    if (!document.isObject() || !document.object().value(QLatin1String("blocks")).isArray())
        Refuse("The table has no \"blocks\" list.");
    const QJsonObject table = document.object();
    CheckStatedSize(table, "height", height, "blocks", "cells high");
    CheckStatedSize(table, "width", width, "blocks", "cells wide");

    const QJsonArray list = table.value(QLatin1String("blocks")).toArray();
    // Compared before the table is allocated, so a list of the wrong length is refused without
    // taking memory for the blocks.
    if (list.size() != blockCount)
        Refuse("The table holds " + std::to_string(list.size()) +
               " blocks; the definition's table has " + std::to_string(blockCount) + ".");

    if (blockCount < 0)
        RaiseRangeCheckError();
    BlockTable blocks;
    try {
        blocks = BlockTable(std::size_t(blockCount), height, width);
    } catch (const std::bad_alloc&) {
        // Turns the library's exception into the program's own error for lack of memory.
        RaiseOutOfMemory();
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const QJsonValue cells = list.at(qsizetype(b)).toObject().value(QLatin1String("cells"));
        if (!cells.isArray())
            Refuse(BlockName(b) + " has no \"cells\" list.");
        const QJsonArray rows = cells.toArray();
        if (rows.size() != height)
            Refuse(BlockName(b) + " has " + std::to_string(rows.size()) +
                   " rows; the definition's blocks have " + std::to_string(height) + ".");
        TSADataStr grid = blocks[b];
        for (int r = 0; r < height; ++r) {
            const QJsonArray row = rows.at(r).toArray();
            // A non-list converts to an empty list, which a width of 0 would accept by size alone,
            // hence the separate type test.
            if (!rows.at(r).isArray() || row.size() != width)
                Refuse(BlockName(b) + ", row " + std::to_string(r) + " does not have " +
                       std::to_string(width) + " cells, as the definition's blocks do.");
            for (int c = 0; c < width; ++c) {
                const auto cell = json_table::WholeNumber(row.at(c));
                // Null is refused here, unlike in a room's cells: the block export writes a number
                // for each cell and uses null only for positions and attributes.
                if (!cell || *cell < 0 || *cell > 255)
                    Refuse(BlockName(b) + ", row " + std::to_string(r) + ", column " +
                           std::to_string(c) + " is " + ValueText(row.at(c)) +
                           "; a cell holds a number from 0 to 255.");
                grid[r][c] = std::uint8_t(*cell);
            }
        }
    }
    return blocks;
}

TableGamePalettes ReadTableGamePalettes(std::string_view bytes) {
    const QJsonObject table = Parse(bytes).object();
    TableGamePalettes result;
    const QJsonArray list = table.value(QLatin1String("blocks")).toArray();
    // One entry for each listed block, so the index stays the block number even when some have no
    // attribute. A missing "blocks" gives no entries.
    result.attributes.resize(std::size_t(list.size()));
    for (qsizetype b = 0; b < list.size(); ++b) {
        const QJsonValue value = list.at(b).toObject().value(QLatin1String("attribute"));
        // A missing member and a null are treated alike, as the export writes either when there is
        // no byte; the entry stays empty.
        if (value.isUndefined() || value.isNull())
            continue;
        const auto number = json_table::WholeNumber(value);
        if (!number || *number < 0 || *number > 255)
            Refuse(BlockName(std::size_t(b)) + "'s attribute is " + ValueText(value) +
                   "; an attribute byte holds a number from 0 to 255.");
        result.attributes[std::size_t(b)] = std::uint8_t(*number);
    }
    const QJsonValue colours = table.value(QLatin1String("backgroundPalettes"));
    if (colours.isUndefined() || colours.isNull())
        return result;
    // Refuse throws, so this never returns and the checks below can go on as if their condition
    // held.
    auto refuse = [] {
        Refuse("The table's \"backgroundPalettes\" must be four lists of four numbers from 0 to "
               "255.");
    };
    const QJsonArray palettes = colours.toArray();
    if (!colours.isArray() || palettes.size() != 4)
        refuse();
    // Filled apart from the result and stored only after all 4 x 4 numbers have passed.
    BackgroundPalettes read{};
    for (qsizetype p = 0; p < 4; ++p) {
        const QJsonArray palette = palettes.at(p).toArray();
        if (!palettes.at(p).isArray() || palette.size() != 4)
            refuse();
        for (qsizetype c = 0; c < 4; ++c) {
            const auto number = json_table::WholeNumber(palette.at(c));
            if (!number || *number < 0 || *number > 255)
                refuse();
            read[std::size_t(p)][std::size_t(c)] = std::uint8_t(*number);
        }
    }
    result.palettes = read;
    return result;
}

std::optional<std::int32_t> TableJsonLevel(std::string_view bytes) {
    const auto level = json_table::WholeNumber(Parse(bytes).object().value(QLatin1String("level")));
    // WholeNumber accepts values up to 1e15, so 3000000000 gets this far and gives nothing. The
    // null written for a definition without levels does the same.
    if (!level || *level < INT32_MIN || *level > INT32_MAX)
        return std::nullopt;
    return std::int32_t(*level);
}

} // namespace quelmo
