// SPDX-License-Identifier: GPL-3.0-or-later
// What the document fuzzer holds the document to after each step: usage and
// Find Uses against a recount, the drawings, the JSON and clipboard round
// trips, and a fuzzed text applied as a JSON table.
#include "DocumentChecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMimeData>
#include <QString>

#include "check/DefinitionCheck.h"
#include "check/Finding.h"
#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "editor/ApplyPatchCommand.h"
#include "editor/BlockClipboard.h"
#include "editor/QuelmoDocument.h"
#include "export/ImageExport.h"
#include "export/JsonTable.h"
#include "export/RoomExport.h"
#include "export/TableExport.h"
#include "export/TableImport.h"
#include "export/TileClipboard.h"
#include "FuzzSupport.h"
#include "patch/Patch.h"
#include "render/BlockSheet.h"
#include "render/HoverText.h"
#include "render/RoomImage.h"
#include "render/SheetRegion.h"
#include "rom/Crc32.h"
#include "rom/RomImage.h"
#include "rom/Rooms.h"

namespace quelmo::fuzz {

namespace {

// The bounds that keep an input fast: levels, cells of a table, cells of
// all rooms of a table, and pixels of a whole drawing.
constexpr std::int32_t kMaxLevels = 8;
// The bounds are inclusive: blocks of 4 x 4 cells pass with 4,096 of them (65,536 cells) and fail
// with 4,097.
constexpr std::int64_t kMaxTableCells = 1 << 16;
constexpr std::int64_t kMaxRoomCells = 1 << 16;
// 262,144 pixels, as in a drawing of 512 x 512.
constexpr std::int64_t kMaxPixels = 1 << 18;

} // namespace

// QUELMO_FUZZ_TRACE=1 prints each step of the script, to follow a finding.
bool Tracing() {
    // Read once, on the first call. Being set is what counts, whatever the value, so
    // QUELMO_FUZZ_TRACE=0 traces too.
    static const bool tracing = std::getenv("QUELMO_FUZZ_TRACE") != nullptr;
    return tracing;
}

// Whether walking the definition's tables and rooms is cheap enough.
bool WithinBounds(const TSADataFileStr& def) {
    // Refused before the loop below, which therefore runs at most 8 times. A definition without
    // levels is walked once, as level 0.
    if (LevelsInUse(def) && def.NumberOfLevels > kMaxLevels)
        return false;
    // Multiplied as 64-bit numbers, so that a large height times a large width does not wrap to a
    // small count and slip under the bound.
    const std::int64_t cells = std::int64_t(def.TSADataHeight) * def.TSADataWidth;
    const std::int32_t levels = LevelsInUse(def) ? def.NumberOfLevels : 1;
    for (std::int32_t level = 0; level < levels; ++level) {
        // A negative block count is taken as 0, which passes; it is not this function's task to
        // refuse it.
        if (cells * std::max<std::int64_t>(CurrentBlockCount(def, level), 0) > kMaxTableCells)
            return false;
        // A level whose keys give no room layout has no rooms to walk, so just its table is
        // bounded.
        if (const auto rooms = RoomLayoutOf(CurrentRoomKeys(def, level)))
            if (std::int64_t(std::max(rooms->Count, 0)) *
                    std::max<std::int64_t>(rooms->CellsPerRoom(), 0) >
                kMaxRoomCells)
                return false;
    }
    return true;
}

std::string At(const QuelmoDocument& doc) {
    return "level " + std::to_string(doc.CurrentLevel()) + ", block " +
           std::to_string(doc.CurrentBlock()) + ": ";
}

// Compares the usage the document keeps with one counted afresh from the image's rooms. `after`
// names the step just done and goes into the finding's text alone.
void CheckUsage(const QuelmoDocument& doc, const char* after) {
    // Without rooms nothing can use a block, so the kept usage must be empty; there is nothing to
    // recount.
    if (!doc.HasRooms()) {
        if (!doc.Usage().Uses.empty())
            Finding(At(doc) + "usage without rooms after " + after);
        return;
    }
    // The rooms of every level that shares the table count.
    std::vector<RoomLayout> layouts;
    for (const LevelRooms& rooms : doc.UsageLevels())
        layouts.push_back(rooms.layout);
    // Counted over the image as it stands now, so an edit that changes a room cell without
    // updating the kept usage shows up here.
    const BlockUsage recount = CountBlockUsage(doc.RomData(), layouts, doc.BlockCount());
    if (doc.Usage() == recount)
        return;
    std::string what = At(doc) + "usage is not a recount after " + after;
    // Names the first block that differs. The loop ends with the shorter list, so when the lists
    // differ in length alone the finding names no block.
    for (std::size_t b = 0; b < recount.Uses.size() && b < doc.Usage().Uses.size(); ++b)
        if (recount.Uses[b] != doc.Usage().Uses[b] || recount.Rooms[b] != doc.Usage().Rooms[b]) {
            what += ": block " + std::to_string(b) + " kept " +
                    std::to_string(doc.Usage().Uses[b]) + " uses in " +
                    std::to_string(doc.Usage().Rooms[b]) + " rooms, counted " +
                    std::to_string(recount.Uses[b]) + " in " + std::to_string(recount.Rooms[b]);
            break;
        }
    Finding(what);
}

// Find Uses and the rooms of each block, against the counts.
void CheckUses(const QuelmoDocument& doc) {
    if (!doc.HasRooms())
        return;
    const BlockUsage& usage = doc.Usage();
    const auto roomsOf = doc.RoomsUsingEachBlock();
    if (roomsOf.size() != usage.Uses.size())
        Finding(At(doc) + "the rooms of each block are not one list per block");
    const std::int32_t count = doc.BlockCount();
    // The first, the current and the last block stand for all of them. With no blocks the last is
    // -1 and each is passed over by the range test; with one block the same one is checked again.
    for (std::int32_t block : {0, doc.CurrentBlock(), count - 1}) {
        if (block < 0 || block >= count)
            continue;
        const auto uses = doc.FindUses(block);
        const auto next = doc.NextUse(block, std::nullopt);
        // This count is compared before the shared-table test below, since both sides cover the
        // rooms of every level that shares the table. No use found stands for a count of 0.
        if ((next ? next->count : 0) != usage.Uses[std::size_t(block)])
            Finding(At(doc) + "Find Uses counts another number of uses of block " +
                    std::to_string(block) + " than usage");
        // With two levels on one table, 3 uses in this level and 2 in the other make a usage of 5
        // but a list of 3, so comparing them would raise a false finding.
        if (doc.UsageLevels().size() > 1)
            continue; // the lists below are the current level's alone
        if (uses.size() != usage.Uses[std::size_t(block)])
            Finding(At(doc) + "Find Uses lists " + std::to_string(uses.size()) + " uses of block " +
                    std::to_string(block) + ", usage counts " +
                    std::to_string(usage.Uses[std::size_t(block)]));
        if (roomsOf[std::size_t(block)].size() != usage.Rooms[std::size_t(block)])
            Finding(At(doc) + "the rooms using block " + std::to_string(block) +
                    " are not as many as usage counts");
        // Equal counts could still hide wrong places, so each listed cell is read back from its
        // room.
        for (const RoomCellPlace& use : uses)
            if (doc.RoomCellBlock(use.room, use.row, use.column) != block)
                Finding(At(doc) + "Find Uses lists a cell that holds another block");
        // The hover and usage texts are made just to run their code on fuzzed values; the results
        // are dropped. The empty test guards back() and front().
        if (!uses.empty())
            (void)RoomCellHoverText(
                uses.back().room, uses.back().row, uses.back().column, block,
                doc.RoomCellPosition(uses.back().room, uses.back().row, uses.back().column),
                doc.RomData(), count);
        if (!uses.empty())
            (void)BlockUseText(block, 0, uses.size(), uses.front().room, uses.front().row,
                               uses.front().column);
        (void)BlockUsageText(usage.Uses[std::size_t(block)], usage.Rooms[std::size_t(block)]);
    }
    (void)UsageText(true, doc.TSADataFile(), doc.CurrentLevel(), usage, roomsOf);
}

// The block sheet and the rooms, whole when small, else a part of each. A
// whole drawing may be refused (blocks without cells), as the window tells.
void Draw(const QuelmoDocument& doc, bool grid) {
    const BlockTable& blocks = doc.TSABlocks();
    // Gives each block its palettes on demand, so the sheet asks for them block by block.
    const auto palettesOf = [&](std::size_t b) { return doc.BlockPalettes(std::int32_t(b)); };
    const SheetLayout layout = SheetLayoutOf(blocks);
    // Runs a whole drawing, drops its result and swallows QuelmoError alone; other exceptions go
    // through. The region drawings are called outside it, so a refusal there leaves Draw.
    const auto whole = [](const auto& draw) {
        try {
            (void)draw();
        } catch (const QuelmoError&) {
        }
    };
    if (!layout.IsEmpty()) {
        // At most 128 x 128 pixels from the top left corner, cut to the sheet when that is
        // smaller, so the region stays inside the layout.
        const SheetRegion region{0, 0, int(std::min<std::int64_t>(layout.Width(), 128)),
                                 int(std::min<std::int64_t>(layout.Height(), 128))};
        (void)ComposeSheetRegion(blocks, doc.BlockStrips(), palettesOf, layout, region,
                                 doc.CurrentBlock(), doc.Usage().Uses);
        (void)ComposeSheetRegion(blocks, doc.PatternStrip(), layout, region, doc.CurrentBlock());
        // The region above is drawn at any size; the whole sheet has to fit the pixel bound.
        if (layout.Width() * layout.Height() <= kMaxPixels)
            whole([&] {
                return BlockSheetPng(blocks, doc.BlockStrips(), palettesOf, kDefaultSheetColumns,
                                     1);
            });
        // A quarter of the bound, 65,536 pixels or 256 x 256, for this second sheet.
        if (layout.Width() * layout.Height() <= kMaxPixels / 4)
            whole([&] { return BlockSheetPng(blocks, doc.PatternStrip(), 7, 2); });
    }
    // Needs neither blocks nor rooms, so it is drawn ahead of the test for rooms and outside the
    // test for an empty sheet.
    whole([&] { return PatternTablePng(doc.PatternStrip(), 1); });
    if (!doc.HasRooms())
        return;
    const std::int64_t cellPixels =
        std::int64_t(RoomCellPixelWidth(blocks)) * RoomCellPixelHeight(blocks);
    // For cells of 16 x 16 pixels and rooms of 240 cells this is 61,440. One room is drawn whole,
    // a sheet of 4 rooms (245,760) still fits the bound, and one of 5 (307,200) does not.
    const std::int64_t roomPixels = cellPixels * doc.Rooms()->CellsPerRoom();
    // The current room and the last one, where a position past the end of the rooms would show
    // first.
    for (const std::int32_t room : {doc.CurrentRoom(), doc.RoomCount() - 1}) {
        (void)doc.ComposeRoomImageRegion(room, SheetRegion{0, 0, 96, 96}, grid);
        if (roomPixels <= kMaxPixels)
            whole([&] { return doc.ComposeRoomImage(room, grid); });
    }
    if (roomPixels * doc.RoomCount() <= kMaxPixels)
        whole([&] { return doc.ComposeRoomSheetImage(kDefaultRoomSheetColumns, grid); });
    // At a quarter of the bound, the rooms of 61,440 pixels above would pass with one room and
    // fail with two.
    if (roomPixels * doc.RoomCount() <= kMaxPixels / 4)
        whole([&] { return RoomSheetPng(doc.RomData(), *doc.Rooms(), doc.Painter(grid), 3, 1); });
}

// Exports the blocks, then the rooms, as JSON and applies each again: the
// image, the blocks and the usage stay as they were.
void JsonRoundTrips(QuelmoDocument& doc) {
    const TSADataFileStr& def = doc.TSADataFile();
    // Edited blocks must be in the image before it is copied, or the write-back further down would
    // change it and look like a fault of the JSON.
    doc.StoreBlocks();
    // The image and the blocks are copied, not referred to, because the document changes under the
    // comparisons below.
    const RomImage before = doc.RomData();
    const BlockTable blocks = doc.TSABlocks();
    const std::string table = TableText(TableFormat::Json, def, doc.CurrentLevel(), blocks, before);
    // The other formats are not read back here; writing them just runs their exporters.
    for (const TableFormat format : {TableFormat::Asm, TableFormat::C, TableFormat::Bin})
        (void)TableText(format, def, doc.CurrentLevel(), blocks, before);
    try {
        const TableJson json(table);
        // The block count is passed along so that the table read back is held to the size of the
        // one it replaces.
        doc.ReplaceBlocks(
            ReadTableJson(json, def.TSADataHeight, def.TSADataWidth, std::int64_t(blocks.size())));
        // The same JSON carries the game's attributes and palettes, which are applied as a step of
        // their own after the blocks.
        const TableGamePalettes game = ReadTableGamePalettes(json);
        doc.ReplaceGamePalettes(game.attributes, game.palettes);
    } catch (const QuelmoError& e) {
        // Elsewhere a QuelmoError is an accepted refusal; here the text is the program's own
        // export, so being refused is itself a finding.
        Finding(At(doc) + "the blocks' own JSON export was refused: " + e.what());
    }
    // Writes the replaced blocks back, so that the image comparison covers the write-back as well
    // as the table.
    doc.StoreBlocks();
    if (doc.TSABlocks() != blocks)
        Finding(At(doc) + "applying the blocks' JSON export changed the blocks");
    if (doc.RomData() != before)
        Finding(At(doc) + "applying the blocks' JSON export changed the image");
    CheckUsage(doc, "applying the blocks' JSON export");
    if (!doc.HasRooms())
        return;
    const std::string rooms =
        RoomsText(TableFormat::Json, def, doc.CurrentLevel(), *doc.Rooms(), before);
    for (const TableFormat format : {TableFormat::Asm, TableFormat::C, TableFormat::Bin})
        (void)RoomsText(format, def, doc.CurrentLevel(), *doc.Rooms(), before);
    // Copied before the rooms are replaced, as the reference from Usage() would show the later
    // state.
    const BlockUsage usage = doc.Usage();
    try {
        const TableJson json(rooms);
        const TableJsonParts parts = TableJsonHolds(json);
        // ApplyText picks what to replace by these two flags, so a rooms export that claimed
        // blocks too would be applied as a block table.
        if (!parts.rooms || parts.blocks)
            Finding(At(doc) + "the rooms' JSON export does not hold rooms alone");
        doc.ReplaceRooms(ReadRoomsJson(json, *doc.Rooms()));
    } catch (const QuelmoError& e) {
        Finding(At(doc) + "the rooms' own JSON export was refused: " + e.what());
    }
    doc.StoreBlocks();
    if (doc.RomData() != before)
        Finding(At(doc) + "applying the rooms' JSON export changed the image");
    if (doc.TSABlocks() != blocks)
        Finding(At(doc) + "applying the rooms' JSON export changed the blocks");
    if (doc.Usage() != usage)
        Finding(At(doc) + "applying the rooms' JSON export changed the usage");
}

// The fuzzed text through both clipboard forms; the current block's copy
// through both, back to itself. Returns the clip the text gives, if any.
std::optional<BlockClip> Clipboard(const QuelmoDocument& doc, const QString& text,
                                   const QByteArray& bytes) {
    const TSADataFileStr& def = doc.TSADataFile();
    const int rows = def.TSADataHeight;
    const int columns = def.TSADataWidth;
    std::optional<BlockClip> fromText;
    if (const auto cells = ParseBlockText(text, rows, columns)) {
        // ParseBlockText may refuse the text, but what it accepts must fill a whole block: for 2 x
        // 2 cells, exactly 4.
        if (cells->size() != std::size_t(rows) * std::size_t(columns))
            Finding("the clipboard's text gave " + std::to_string(cells->size()) +
                    " cells for a block of " + std::to_string(rows) + " x " +
                    std::to_string(columns));
        // The text gives cells and no attribute, so the clip goes without one.
        fromText = BlockClip{rows, columns, *cells, std::nullopt};
    }
    // The fuzzed text and the fuzzed bytes are offered together, as one clipboard holding both
    // forms. The bytes can hold anything, so just the shape of an accepted clip is checked.
    QMimeData data;
    data.setText(text);
    data.setData(QString::fromLatin1(kBlockMimeType), bytes);
    const auto read = ReadBlockClip(&data, rows, columns);
    if (const auto* clip = std::get_if<BlockClip>(&read))
        if (clip->rows != rows || clip->columns != columns ||
            clip->cells.size() != std::size_t(rows) * std::size_t(columns))
            Finding("the clipboard gave a block of another shape");

    // (A block without cells has no text to read back.)
    if (const auto copy = doc.CopyBlock(); copy && !copy->cells.empty()) {
        const auto mime = BlockMimeData(*copy);
        const auto back = ReadBlockClip(mime.get(), rows, columns);
        // The MIME form must bring back the whole clip, while the text form below is compared by
        // its cells alone.
        if (!std::holds_alternative<BlockClip>(back) || std::get<BlockClip>(back) != *copy)
            Finding(At(doc) + "a copied block does not paste back as itself");
        const auto cells = ParseBlockText(BlockClipText(*copy), rows, columns);
        if (!cells || *cells != copy->cells)
            Finding(At(doc) + "a copied block's text does not read back as its cells");
    }
    // The clip read from the MIME data is checked but not returned.
    return fromText;
}

// The fuzzed text as a JSON table, applied as `quelmo-cli apply` applies it
// to the current level. Its check accepts what QJsonDocument reads as an
// object or an array, and nothing else. What is applied, exported and
// applied again, changes nothing more.
void ApplyText(QuelmoDocument& doc, const QByteArray& text) {
    const std::string_view bytes(text.constData(), std::size_t(text.size()));
    const TSADataFileStr& def = doc.TSADataFile();
    QJsonParseError error{};
    (void)QJsonDocument::fromJson(text, &error);
    // Qt's verdict on the same bytes, against which TableJson is held in both directions.
    const bool json = error.error == QJsonParseError::NoError;
    // Optional so that the table can be built inside the try, where a refusal is judged, and still
    // be used after it.
    std::optional<TableJson> table;
    try {
        table.emplace(bytes);
    } catch (const QuelmoError& e) {
        // Both refusing is agreement, and there is nothing to apply; a refusal by TableJson alone
        // is a finding.
        if (json)
            Finding(std::string("a text QJsonDocument reads was refused as JSON: ") + e.what());
        return;
    }
    if (!json)
        Finding("a text QJsonDocument refuses (" + error.errorString().toStdString() + " at byte " +
                std::to_string(error.offset) + ") was taken as JSON");
    try {
        (void)TableJsonLevel(*table);
        const TableJsonParts parts = TableJsonHolds(*table);
        // Done ahead of the first Replace call, so a refusal here comes while nothing has been
        // applied.
        if (parts.rooms && doc.HasRooms())
            CheckRoomsJsonCount(*table, *doc.Rooms());
        // Just a table of rooms alone skips this. One that holds neither part also comes here and
        // is left to ReadTableJson to judge.
        if (!parts.rooms || parts.blocks) {
            // The table is read in full before ReplaceBlocks is called, so a refused one replaces
            // no block.
            doc.ReplaceBlocks(ReadTableJson(*table, def.TSADataHeight, def.TSADataWidth,
                                            std::int64_t(doc.TSABlocks().size())));
            const TableGamePalettes game = ReadTableGamePalettes(*table);
            doc.ReplaceGamePalettes(game.attributes, game.palettes);
        }
        // Rooms in the JSON are passed over when the document has none, as there is no layout to
        // read them against.
        if (parts.rooms && doc.HasRooms())
            doc.ReplaceRooms(ReadRoomsJson(*table, *doc.Rooms()));
    } catch (const QuelmoError&) {
        return; // refused, as `apply` refuses it; the document is as it was
    }
    CheckUsage(doc, "applying a table");
    // Exports what was just applied and applies it again, which must leave the image, blocks and
    // usage alone.
    JsonRoundTrips(doc);
}

void TileClipboardForms(const QString& text, const QByteArray& bytes) {
    // Each form has a try of its own, so that a refusal by one does not keep the others from
    // running.
    try {
        const std::vector<TileBytes> tiles = TilesFromHexText(text.toStdString());
        // The tiles are compared, not the texts, because one set of tiles can be written in more
        // than one way.
        if (TilesFromHexText(TilesHexText(tiles)) != tiles)
            Finding("hex tiles written again read back otherwise");
    } catch (const QuelmoError&) {
    }
    try {
        const std::vector<TileBytes> tiles = TilesFromChrBytes(bytes.toStdString());
        if (TilesFromChrBytes(TilesChrBytes(tiles)) != tiles)
            Finding("CHR tiles written again read back otherwise");
    } catch (const QuelmoError&) {
    }
    // Four opaque greys. They must differ from one another, or a pixel's colour would not tell
    // which of the four values it stands for.
    const TileColourSet colours = {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu};
    try {
        const TileSheet sheet = TilesFromPng(bytes, colours);
        // Multiplied as size_t, so that the product of two int counts is not cut to an int.
        if (sheet.tiles.size() != std::size_t(sheet.columns) * std::size_t(sheet.rows))
            Finding("a PNG's tiles are not its columns times its rows");
        // The tiles are written both plain and indexed, and each PNG is read back with the same
        // colours and column count.
        for (const bool indexed : {false, true}) {
            const TileSheet again =
                TilesFromPng(TilesPng(sheet.tiles, sheet.columns, colours, indexed), colours);
            if (again.tiles != sheet.tiles || again.columns != sheet.columns)
                Finding(std::string("PNG tiles written again") + (indexed ? " (indexed)" : "") +
                        " read back otherwise");
        }
    } catch (const QuelmoError&) {
    }
}

} // namespace quelmo::fuzz
