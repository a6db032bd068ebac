// SPDX-License-Identifier: GPL-3.0-or-later
// A definition, a ROM and a clipboard text through the document as the
// window and the command-line tool drive it: the check (and the check of a
// definition that does not load), going to its findings, every level's
// blocks and rooms, usage and Find Uses, the drawings and their PNG files,
// the JSON round trips, the clipboard forms, the clipboard text applied as
// a JSON table, then a script of edits, moves, undos and redos, all undone
// at the end, redone and saved.
//
// The input is the definition's bytes, a NUL byte, the clipboard's text, a
// NUL byte, then the ROM's bytes followed by the script: the input's last
// byte says how many bytes before it are the script (at most 64 KiB of the
// ROM are used). Definitions whose tables or rooms would take long to walk
// are skipped, so that each input runs in milliseconds.
//
// What is held to:
//   - usage is always what a recount of the rooms gives, and Find Uses lists
//     exactly the counted uses;
//   - a JSON export of the blocks or rooms applied again changes nothing;
//   - the JSON check takes exactly what QJsonDocument reads;
//   - both clipboard forms of a copied block read back as that block;
//   - a put into a room is still there after the table's write-back;
//   - undoing every edit gives back the image as it was opened, byte for
//     byte, and the document then has no unsaved change;
//   - Save writes the image, after which nothing is unsaved, the CRC-32 is
//     the file's, and looking at or reading the file again changes nothing.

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
#include "FuzzSupport.h"
#include "patch/Patch.h"
#include "render/BlockSheet.h"
#include "render/HoverText.h"
#include "render/RoomImage.h"
#include "render/SheetRegion.h"
#include "rom/Crc32.h"
#include "rom/RomImage.h"
#include "rom/Rooms.h"

namespace {

using namespace quelmo;
using quelmo::fuzz::Finding;

constexpr std::size_t kMaxFuzzRomBytes = 64 * 1024;
// The bounds that keep an input fast: levels, cells of a table, cells of
// all rooms of a table, and pixels of a whole drawing.
constexpr std::int32_t kMaxLevels = 8;
constexpr std::int64_t kMaxTableCells = 1 << 16;
constexpr std::int64_t kMaxRoomCells = 1 << 16;
constexpr std::int64_t kMaxPixels = 1 << 18;

// The script's bytes, read in turn; 0 once they are used up.
class Script {
  public:
    explicit Script(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Done() const { return at_ >= bytes_.size(); }
    std::uint8_t Byte() { return Done() ? 0 : bytes_[at_++]; }
    int Below(int n) { return n > 0 ? Byte() % n : 0; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// QUELMO_FUZZ_TRACE=1 prints each step of the script, to follow a finding.
bool Tracing() {
    static const bool tracing = std::getenv("QUELMO_FUZZ_TRACE") != nullptr;
    return tracing;
}

// Whether walking the definition's tables and rooms is cheap enough.
bool WithinBounds(const TSADataFileStr& def) {
    if (LevelsInUse(def) && def.NumberOfLevels > kMaxLevels)
        return false;
    const std::int64_t cells = std::int64_t(def.TSADataHeight) * def.TSADataWidth;
    const std::int32_t levels = LevelsInUse(def) ? def.NumberOfLevels : 1;
    for (std::int32_t level = 0; level < levels; ++level) {
        if (cells * std::max<std::int64_t>(CurrentBlockCount(def, level), 0) > kMaxTableCells)
            return false;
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

void CheckUsage(const QuelmoDocument& doc, const char* after) {
    if (!doc.HasRooms()) {
        if (!doc.Usage().Uses.empty())
            Finding(At(doc) + "usage without rooms after " + after);
        return;
    }
    // The rooms of every level that shares the table count.
    std::vector<RoomLayout> layouts;
    for (const LevelRooms& rooms : doc.UsageLevels())
        layouts.push_back(rooms.layout);
    const BlockUsage recount = CountBlockUsage(doc.RomData(), layouts, doc.BlockCount());
    if (doc.Usage() == recount)
        return;
    std::string what = At(doc) + "usage is not a recount after " + after;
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
    for (std::int32_t block : {0, doc.CurrentBlock(), count - 1}) {
        if (block < 0 || block >= count)
            continue;
        const auto uses = doc.FindUses(block);
        const auto next = doc.NextUse(block, std::nullopt);
        if ((next ? next->count : 0) != usage.Uses[std::size_t(block)])
            Finding(At(doc) + "Find Uses counts another number of uses of block " +
                    std::to_string(block) + " than usage");
        if (doc.UsageLevels().size() > 1)
            continue; // the lists below are the current level's alone
        if (uses.size() != usage.Uses[std::size_t(block)])
            Finding(At(doc) + "Find Uses lists " + std::to_string(uses.size()) + " uses of block " +
                    std::to_string(block) + ", usage counts " +
                    std::to_string(usage.Uses[std::size_t(block)]));
        if (roomsOf[std::size_t(block)].size() != usage.Rooms[std::size_t(block)])
            Finding(At(doc) + "the rooms using block " + std::to_string(block) +
                    " are not as many as usage counts");
        for (const RoomCellPlace& use : uses)
            if (doc.RoomCellBlock(use.room, use.row, use.column) != block)
                Finding(At(doc) + "Find Uses lists a cell that holds another block");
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
    const auto palettesOf = [&](std::size_t b) { return doc.BlockPalettes(std::int32_t(b)); };
    const SheetLayout layout = SheetLayoutOf(blocks);
    const auto whole = [](const auto& draw) {
        try {
            (void)draw();
        } catch (const QuelmoError&) {
        }
    };
    if (!layout.IsEmpty()) {
        const SheetRegion region{0, 0, int(std::min<std::int64_t>(layout.Width(), 128)),
                                 int(std::min<std::int64_t>(layout.Height(), 128))};
        (void)ComposeSheetRegion(blocks, doc.BlockStrips(), palettesOf, layout, region,
                                 doc.CurrentBlock(), doc.Usage().Uses);
        (void)ComposeSheetRegion(blocks, doc.PatternStrip(), layout, region, doc.CurrentBlock());
        if (layout.Width() * layout.Height() <= kMaxPixels)
            whole([&] {
                return BlockSheetPng(blocks, doc.BlockStrips(), palettesOf, kDefaultSheetColumns,
                                     1);
            });
        if (layout.Width() * layout.Height() <= kMaxPixels / 4)
            whole([&] { return BlockSheetPng(blocks, doc.PatternStrip(), 7, 2); });
    }
    whole([&] { return PatternTablePng(doc.PatternStrip(), 1); });
    if (!doc.HasRooms())
        return;
    const std::int64_t cellPixels =
        std::int64_t(RoomCellPixelWidth(blocks)) * RoomCellPixelHeight(blocks);
    const std::int64_t roomPixels = cellPixels * doc.Rooms()->CellsPerRoom();
    for (const std::int32_t room : {doc.CurrentRoom(), doc.RoomCount() - 1}) {
        (void)doc.ComposeRoomImageRegion(room, SheetRegion{0, 0, 96, 96}, grid);
        if (roomPixels <= kMaxPixels)
            whole([&] { return doc.ComposeRoomImage(room, grid); });
    }
    if (roomPixels * doc.RoomCount() <= kMaxPixels)
        whole([&] { return doc.ComposeRoomSheetImage(kDefaultRoomSheetColumns, grid); });
    if (roomPixels * doc.RoomCount() <= kMaxPixels / 4)
        whole([&] { return RoomSheetPng(doc.RomData(), *doc.Rooms(), doc.Painter(grid), 3, 1); });
}

// Exports the blocks, then the rooms, as JSON and applies each again: the
// image, the blocks and the usage stay as they were.
void JsonRoundTrips(QuelmoDocument& doc) {
    const TSADataFileStr& def = doc.TSADataFile();
    doc.StoreBlocks();
    const RomImage before = doc.RomData();
    const BlockTable blocks = doc.TSABlocks();
    const std::string table = TableText(TableFormat::Json, def, doc.CurrentLevel(), blocks, before);
    for (const TableFormat format : {TableFormat::Asm, TableFormat::C, TableFormat::Bin})
        (void)TableText(format, def, doc.CurrentLevel(), blocks, before);
    try {
        const TableJson json(table);
        doc.ReplaceBlocks(
            ReadTableJson(json, def.TSADataHeight, def.TSADataWidth, std::int64_t(blocks.size())));
        const TableGamePalettes game = ReadTableGamePalettes(json);
        doc.ReplaceGamePalettes(game.attributes, game.palettes);
    } catch (const QuelmoError& e) {
        Finding(At(doc) + "the blocks' own JSON export was refused: " + e.what());
    }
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
    const BlockUsage usage = doc.Usage();
    try {
        const TableJson json(rooms);
        const TableJsonParts parts = TableJsonHolds(json);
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
        if (cells->size() != std::size_t(rows) * std::size_t(columns))
            Finding("the clipboard's text gave " + std::to_string(cells->size()) +
                    " cells for a block of " + std::to_string(rows) + " x " +
                    std::to_string(columns));
        fromText = BlockClip{rows, columns, *cells, std::nullopt};
    }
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
        if (!std::holds_alternative<BlockClip>(back) || std::get<BlockClip>(back) != *copy)
            Finding(At(doc) + "a copied block does not paste back as itself");
        const auto cells = ParseBlockText(BlockClipText(*copy), rows, columns);
        if (!cells || *cells != copy->cells)
            Finding(At(doc) + "a copied block's text does not read back as its cells");
    }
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
    const bool json = error.error == QJsonParseError::NoError;
    std::optional<TableJson> table;
    try {
        table.emplace(bytes);
    } catch (const QuelmoError& e) {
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
        if (parts.rooms && doc.HasRooms())
            CheckRoomsJsonCount(*table, *doc.Rooms());
        if (!parts.rooms || parts.blocks) {
            doc.ReplaceBlocks(ReadTableJson(*table, def.TSADataHeight, def.TSADataWidth,
                                            std::int64_t(doc.TSABlocks().size())));
            const TableGamePalettes game = ReadTableGamePalettes(*table);
            doc.ReplaceGamePalettes(game.attributes, game.palettes);
        }
        if (parts.rooms && doc.HasRooms())
            doc.ReplaceRooms(ReadRoomsJson(*table, *doc.Rooms()));
    } catch (const QuelmoError&) {
        return; // refused, as `apply` refuses it; the document is as it was
    }
    CheckUsage(doc, "applying a table");
    JsonRoundTrips(doc);
}

// Apply Patch with the clipboard's bytes as the patch, or with a patch of a
// few bytes changed, made in either format: the patch made must give back
// what it was made from.
void ApplyPatchStep(QuelmoDocument& doc, Script& script, const QByteArray& clipBytes) {
    doc.StoreBlocks();
    const RomImage& image = doc.RomData();
    PatchBytes patch(clipBytes.begin(), clipBytes.end());
    if (script.Below(2) == 0 && !image.empty()) {
        RomImage changed = image;
        const std::size_t at = std::size_t(script.Byte()) * changed.size() / 256;
        const std::size_t count = 1 + script.Below(8);
        for (std::size_t i = at; i < at + count && i < changed.size(); ++i)
            changed[i] = script.Byte();
        const PatchFormat format = script.Below(2) ? PatchFormat::Bps : PatchFormat::Ips;
        patch = CreatePatch(format, image, changed);
        (void)ReadPatchInfo(patch);
        if (ApplyPatch(patch, image) != changed)
            Finding(std::string("an ") + PatchFormatName(format) +
                    " patch made of the image does not give the changed image");
    }
    if (auto step = MakeApplyPatchCommand(doc, patch, QStringLiteral("fuzz.ips")))
        doc.UndoStack().push(step.release());
}

// One step of the script: an edit, a move, an undo or a redo.
void Step(QuelmoDocument& doc, Script& script, const std::optional<BlockClip>& pasted,
          const QByteArray& clipBytes) {
    const TSADataFileStr& def = doc.TSADataFile();
    const int rows = std::max<int>(def.TSADataHeight, 1);
    const int columns = std::max<int>(def.TSADataWidth, 1);
    const std::int32_t blocks = std::max(doc.BlockCount(), 1);
    const int op = script.Below(18);
    if (Tracing())
        std::fprintf(stderr, "step %d at level %d, block %d, undo %d of %d\n", op,
                     doc.CurrentLevel(), doc.CurrentBlock(), doc.UndoStack().index(),
                     doc.UndoStack().count());
    switch (op) {
    case 0:
        doc.SelectBlock(script.Below(blocks));
        break;
    case 1:
        doc.SelectTile(script.Byte());
        break;
    case 2:
        doc.SelectTiles(script.Byte(), script.Byte());
        break;
    case 3:
        doc.SetCell(script.Below(rows + 1), script.Below(columns + 1));
        break;
    case 4:
        doc.PutTiles(script.Below(rows), script.Below(columns));
        break;
    case 5:
        doc.FillBlock();
        break;
    case 6:
        if (pasted && script.Below(2) == 0) {
            doc.PasteBlock(*pasted);
        } else if (auto clip = doc.CopyBlock()) {
            for (std::uint8_t& cell : clip->cells)
                cell = std::uint8_t(cell + script.Below(3));
            if (clip->attribute)
                clip->attribute = script.Byte();
            doc.PasteBlock(*clip);
        }
        break;
    case 7:
        doc.SetCellPalette(script.Below(rows), script.Below(columns), script.Below(4));
        break;
    case 8:
        doc.SetBlockPalette(script.Below(4));
        break;
    case 9: {
        const int box = 1 + script.Below(4);
        const std::uint8_t colour = std::uint8_t(script.Below(64));
        doc.SetPaletteByte(box, colour);
        // (A game colour outside the image stays as it is.)
        if (!doc.HasGamePalettes() && doc.PaletteByte(box) != colour)
            Finding(At(doc) + "palette box " + std::to_string(box) +
                    " does not show the colour put");
        break;
    }
    case 10:
        doc.SelectPalette(script.Below(4));
        break;
    case 11: {
        // A stroke of a few puts, as a drag paints; each must stay put.
        if (!doc.HasRooms())
            break;
        const int puts = 1 + script.Below(4);
        doc.BeginRoomStroke();
        for (int i = 0; i < puts; ++i) {
            const std::int32_t room = script.Below(doc.RoomCount());
            const int row = script.Below(doc.RoomHeight());
            const int column = script.Below(doc.RoomWidth());
            doc.PutBlockInRoom(room, row, column);
            const int block = doc.CurrentBlock();
            const int now = doc.RoomCellBlock(room, row, column);
            doc.StoreBlocks();
            if (now == block && doc.RoomCellBlock(room, row, column) != block)
                Finding(At(doc) + "a put into room " + std::to_string(room) +
                        " was undone by the table's write-back");
            CheckUsage(doc, "a put into a room");
        }
        doc.EndRoomStroke();
        break;
    }
    case 12:
    case 13:
        if (doc.UndoStack().canUndo())
            doc.UndoStack().undo();
        break;
    case 14:
        if (doc.UndoStack().canRedo())
            doc.UndoStack().redo();
        break;
    case 15:
        switch (script.Below(5)) {
        case 0:
            doc.NextBlock();
            break;
        case 1:
            doc.PreviousBlock();
            break;
        case 2:
            doc.NextLevel();
            break;
        case 3:
            doc.PreviousLevel();
            break;
        default:
            doc.PickCellTile(script.Below(rows), script.Below(columns));
            doc.SelectRoom(script.Below(std::max(doc.RoomCount(), 1)));
            break;
        }
        break;
    case 16:
        ApplyPatchStep(doc, script, clipBytes);
        break;
    case 17: {
        // Find Uses, pressed once or twice: the use shown is the one found.
        const std::int32_t block = doc.CurrentBlock();
        auto found = doc.NextUse(block, std::nullopt);
        if (found && script.Below(2))
            found = doc.NextUse(block, found->use);
        if (!found)
            break;
        doc.GoToUse(block, found->use);
        if (doc.CurrentBlock() != block || doc.CurrentRoom() != found->use.place.room ||
            (LevelsInUse(def) && doc.CurrentLevel() != found->use.level))
            Finding(At(doc) + "Find Uses did not show the use it found of block " +
                    std::to_string(block));
        break;
    }
    }
}

void Run(const QString& definition, const QString& rom, const QString& clipText,
         const QByteArray& clipBytes, std::span<const std::uint8_t> scriptBytes) {
    QuelmoDocument doc;
    try {
        doc.OpenDefinition(definition);
    } catch (const QuelmoError&) {
        // Checked from its text, as `check` and the window do then.
        try {
            RomImage image;
            LoadRomFile(rom, image);
            (void)FindingCountText(
                CountFindings(CheckUnloadableDefinitionFile(definition, &image)));
        } catch (const QuelmoError&) {
            // counts beyond the limits: refused before any check
        }
        return;
    }
    if (!WithinBounds(doc.TSADataFile()))
        return;
    try {
        doc.OpenRom(rom);
    } catch (const QuelmoError&) {
        return; // a table or pattern table the image cannot give
    }
    if (!doc.IsEditing())
        Finding("editing did not start with both files open");
    const TSADataFileStr& def = doc.TSADataFile();
    // The check, and a few of its findings gone to as the findings list does.
    const std::vector<quelmo::Finding> findings =
        CheckDefinitionFile(definition, def, doc.RomData());
    for (std::size_t i = 0; i < findings.size() && i < 4; ++i) {
        (void)PlaceText(findings[i].place);
        if (findings[i].place.romPosition)
            (void)RomPositionText(*findings[i].place.romPosition, doc.RomData());
        try {
            doc.GoToPlace(findings[i].level, findings[i].place.romPosition);
        } catch (const QuelmoError&) {
            // a level that cannot be read; the document stays as it was
        }
        CheckUsage(doc, "going to a finding");
    }

    // Every level (the first few), as the check and the views see it.
    const std::int32_t levels = LevelsInUse(def) ? def.NumberOfLevels : 1;
    for (std::int32_t level = 0; level < levels; ++level) {
        try {
            doc.OpenLevel(level);
        } catch (const QuelmoError&) {
            continue; // a level whose table or rooms cannot be read
        }
        CheckUsage(doc, "opening the level");
        CheckUses(doc);
        Draw(doc, level % 2 != 0);
        JsonRoundTrips(doc);
    }
    try {
        doc.OpenLevel(0);
    } catch (const QuelmoError&) {
        return;
    }
    if (doc.IsModified())
        Finding("the image counts as changed before any edit");
    const RomImage opened = doc.RomData();

    const std::optional<BlockClip> pasted = Clipboard(doc, clipText, clipBytes);
    Script script(scriptBytes);
    while (!script.Done()) {
        try {
            Step(doc, script, pasted, clipBytes);
        } catch (const QuelmoError&) {
            // A level switch the level refuses; the document stays as it was.
        }
        CheckUsage(doc, "an edit");
    }
    CheckUses(doc);
    Draw(doc, true);
    (void)Clipboard(doc, clipText, clipBytes);

    while (doc.UndoStack().canUndo()) {
        doc.UndoStack().undo();
        CheckUsage(doc, "an undo");
    }
    doc.StoreBlocks();
    if (doc.RomData() != opened) {
        const auto diff =
            std::mismatch(opened.begin(), opened.end(), doc.RomData().begin(), doc.RomData().end());
        Finding("undoing every edit left the image changed at position " +
                std::to_string(diff.first - opened.begin()));
    }
    if (doc.IsModified())
        Finding("undoing every edit left the image counted as changed");
    while (doc.UndoStack().canRedo()) {
        doc.UndoStack().redo();
        CheckUsage(doc, "a redo");
    }

    ApplyText(doc, clipBytes);

    // What Save writes is the image, and then nothing is unsaved.
    try {
        if (doc.SaveRom() != SaveOutcome::Saved)
            Finding("Save found the file changed on disk, which nobody touched");
    } catch (const QuelmoError& e) {
        Finding(std::string("Save failed: ") + e.what());
    }
    if (doc.IsModified())
        Finding("the image counts as changed after Save");
    RomImage saved;
    LoadRomFile(rom, saved);
    if (saved != doc.RomData())
        Finding("the saved file is not the image");
    if (doc.RomFileCrc32() != RomCrc32(saved))
        Finding("the ROM's CRC-32 is not that of the saved file");
    const RomImage kept = doc.RomData();
    doc.CheckFilesOnDisk();
    if (doc.RomData() != kept)
        Finding("looking at the files after Save changed the image");
    doc.ReloadRom();
    if (doc.RomData() != kept || doc.IsModified())
        Finding("reading the saved file again changed the image");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The document's file watcher and signals want an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quelmo::fuzz::WriteScratchFile;

    const std::uint8_t* end = data + size;
    const auto* first = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::uint8_t* clipStart = first ? first + 1 : end;
    const auto* second =
        static_cast<const std::uint8_t*>(std::memchr(clipStart, 0, std::size_t(end - clipStart)));
    const std::uint8_t* restStart = second ? second + 1 : end;
    const std::uint8_t* clipEnd = second ? second : end;

    std::size_t rest = std::size_t(end - restStart);
    std::size_t scriptSize = 0;
    if (rest > 0) {
        scriptSize = std::min<std::size_t>(restStart[rest - 1], rest - 1);
        --rest;
    }
    const std::size_t romSize = std::min(rest - scriptSize, kMaxFuzzRomBytes);

    const QString definition =
        WriteScratchFile("definition.ini", data, std::size_t((first ? first : end) - data));
    const QString rom = WriteScratchFile("game.nes", restStart, romSize);
    const QByteArray clipBytes(reinterpret_cast<const char*>(clipStart), clipEnd - clipStart);
    Run(definition, rom, QString::fromUtf8(clipBytes), clipBytes,
        std::span<const std::uint8_t>(restStart + (rest - scriptSize), scriptSize));
    return 0;
}
